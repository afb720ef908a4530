// Page-printer output of a band in HP PCL raster graphics: each row from the
// top down, without its leading and trailing zero bytes, cut into segments
// wherever more than 21 zero bytes follow one another; each segment is placed
// with a cursor position and sent as one raster transfer.
#include <cstring>

#include "picture/bandout.h"
#include "picture/pic_console.h"
#include "picture/pic_device.h"
#include "picture/pic_params.h"
#include "picture/pic_state.h"
#include "picture/raster.h"

namespace {

constexpr int ESC = 27;
constexpr size_t MAX_COMMAND = 64;
constexpr size_t MAX_ROW = (32767 + 7) / 8;

// Commands and bytes of one segment, sent with one write.
uint8_t segmentBuffer[MAX_COMMAND + MAX_ROW];

size_t putText(uint8_t* at, const char* text) {
    size_t n = std::strlen(text);
    std::memcpy(at, text, n);
    return n;
}

size_t putNumber(uint8_t* at, int32_t value) {
    char digits[12];
    int n = 0;
    uint32_t v = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    size_t len = 0;
    if (value < 0) at[len++] = '-';
    while (n > 0) at[len++] = uint8_t(digits[--n]);
    return len;
}

size_t putEscape(uint8_t* at, const char* group, int32_t value, char end) {
    size_t n = 0;
    at[n++] = ESC;
    n += putText(at + n, group);
    n += putNumber(at + n, value);
    at[n++] = uint8_t(end);
    return n;
}

// One segment: a move up by one raster row for every segment but a row's
// first, the cursor position, raster start and transfer, the bytes, slot 4.
void sendSegment(const uint8_t* row, int32_t first, int32_t end, bool moveUp) {
    const int32_t unit = pic_position_unit;
    uint8_t* out = segmentBuffer;
    size_t n = 0;
    if (moveUp) n += putEscape(out + n, "*p", -unit, 'Y');
    n += putEscape(out + n, "*p", first * 8 * unit, 'X');
    n += putText(out + n, "\x1b*r1A");
    n += putEscape(out + n, "*b", end - first, 'W');
    std::memcpy(out + n, row + first, size_t(end - first));
    n += size_t(end - first);
    pic_device_write(out, int32_t(n));
    pic_send_slot(PIC_SLOT_LINE);
}

void sendRow(const uint8_t* row, int32_t bytes) {
    int32_t i = 0;
    while (i < bytes && row[i] == 0) ++i;
    if (i == bytes) {
        pic_send_slot(PIC_SLOT_ROW);
        return;
    }
    bool firstSegment = true;
    while (i < bytes) {
        int32_t end = i + 1;   // one past the segment's last non-zero byte
        for (;;) {
            int32_t z = end;
            while (z < bytes && row[z] == 0) ++z;
            if (z == bytes || z - end > PIC_PCL_MAX_GAP) break;
            end = z + 1;
        }
        sendSegment(row, i, end, !firstSegment);
        firstSegment = false;
        i = end;
        while (i < bytes && row[i] == 0) ++i;
    }
}

}  // namespace

void pic_pcl_band() {
    const PicBand& band = pic_band();
    for (int32_t r = band.rows - 1; r >= 0; --r) {
        if ((pic_poll_key() & 0xFF) == ESC) pic_interrupt();
        sendRow(band.raster + size_t(r) * size_t(band.bytesPerRow), band.bytesPerRow);
    }
}
