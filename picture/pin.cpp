// Pin-printer output of a band: the band is printed in pass groups of G
// interlaced sub-passes; in each sub-pass pin p of the N-pin head prints band
// row q + G p, and each sub-pass is one column-graphics line: the prefix of
// escape slot 4, the column count, and N/8 bytes per dot column.
#include <cstring>

#include "picture/bandout.h"
#include "picture/pic_console.h"
#include "picture/pic_device.h"
#include "picture/pic_params.h"
#include "picture/pic_state.h"
#include "picture/raster.h"

namespace {

constexpr int ESC = 27;

int32_t floorDiv(int32_t a, int32_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); }
int32_t ceilDiv(int32_t a, int32_t d) { return -floorDiv(-a, d); }

// The graphics line of one sub-pass, holding the pins whose rows lie in the band.
void subPassLine(int32_t q) {
    const int32_t rows = pic_band().rows, g = pic_hardware.passSpacing;
    int32_t lo = ceilDiv(-q, g), hi = floorDiv(rows - 1 - q, g);
    if (lo < 0) lo = 0;
    if (hi > pic_hardware.pins - 1) hi = pic_hardware.pins - 1;
    if (lo <= hi) pic_pin_row(q, hi, lo);
}

// The G sub-passes at base rows q, q - 1, ..., q - G + 1.
void subPasses(int32_t q) {
    const int32_t g = pic_hardware.passSpacing;
    for (int32_t s = 0; s < g; ++s) {
        pic_send_slot(PIC_SLOT_SUBPASS);
        subPassLine(q - s);
        if (s < g - 1) pic_send_slot(PIC_SLOT_ROW);
    }
}

}  // namespace

void pic_pin_row(int32_t q, int32_t topPin, int32_t bottomPin) {
    const PicBand& band = pic_band();
    const PicEscape& prefix = pic_hardware.escape[PIC_SLOT_LINE];
    const int32_t pins = pic_hardware.pins, g = pic_hardware.passSpacing;
    const int32_t columnBytes = pins / 8, length = prefix.length;
    uint8_t* line = pic_line_buffer();
    std::memset(line, 0, pic_line_buffer_size());
    std::memcpy(line, prefix.bytes, size_t(length));
    uint8_t* columns = line + length + 2;
    const int32_t lastBits = band.width % 8 == 0 ? 8 : band.width % 8;
    int32_t count = 0;
    for (int32_t p = bottomPin; p <= topPin; ++p) {
        const uint8_t* row = band.raster + size_t(q + g * p) * size_t(band.bytesPerRow);
        const uint8_t bit = uint8_t(1u << (p % 8));
        uint8_t* pinByte = columns + (pins - 1 - p) / 8;
        for (int32_t i = 0; i < band.bytesPerRow; ++i) {
            uint8_t v = row[i];
            if (i == band.bytesPerRow - 1) v &= uint8_t(0xFF00u >> lastBits);
            for (int32_t j = 0; v != 0; ++j, v = uint8_t(v << 1)) {
                if ((v & 0x80) == 0) continue;
                const int32_t column = i * 8 + j;   // from 0
                pinByte[column * columnBytes] |= bit;
                if (column + 1 > count) count = column + 1;
            }
        }
    }
    if (count == 0) return;
    // The column count follows the prefix directly, whatever its length.
    line[length] = uint8_t(count & 0xFF);
    line[length + 1] = uint8_t((count >> 8) & 0xFF);
    pic_device_write(line, length + 2 + count * columnBytes);
}

void pic_pin_band(int32_t b) {
    const PicBand& band = pic_band();
    const int32_t pins = pic_hardware.pins, g = pic_hardware.passSpacing;
    const int32_t group = pins * g, rows = band.rows;
    const bool lastBand = b == band.count - 1;
    // The top band's groups end exactly at its bottom row; every later band's
    // first group starts at its top row.
    int32_t q = b == 0 ? rows - 1 - (rows - 1) % group + g - 1 : rows - 1 - group + g;
    while (q >= g - 1) {
        if ((pic_poll_key() & 0xFF) == ESC) pic_interrupt();
        subPasses(q);
        if (!(lastBand && q - g + 1 == 0)) pic_send_slot(PIC_SLOT_GROUP);
        q -= group;
    }
    if (q == -((pins - 1) * g + 1)) return;
    subPasses(q);   // a last group that reaches below the band
}
