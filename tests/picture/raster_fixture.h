// A raster of the picture program's band unit in test memory: configures the
// geometry, draws something into every band in turn and collects the dots in
// device coordinates (x, y), y counted upwards from the bottom row.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "picture/pic_intfile.h"
#include "picture/raster.h"

using DeviceDots = std::set<std::pair<int32_t, int32_t>>;   // (x, y)

struct TestRaster {
    std::vector<uint8_t> memory;
    std::vector<uint8_t> line;

    // W, Hr, class 1 unless pins are given; `rows` rows fit in the budget.
    TestRaster(int16_t width, int32_t height, int32_t rowsThatFit, int16_t pins = 0,
               int16_t spacing = 0) {
        PicRasterSettings s;
        s.deviceClass = pins ? 0 : 1;
        s.width = width;
        s.height = height;
        s.pins = pins;
        s.passSpacing = spacing;
        s.slot4Length = 3;
        pic_raster_configure(s);
        uint32_t budget = uint32_t(rowsThatFit) * uint32_t((width + 7) / 8);
        memory.assign(budget + 1, 0);
        // Room for a graphics line of up to 32 pins, whatever the class.
        line.assign(std::max<uint32_t>(pic_line_buffer_needed(), 4u * uint32_t(width) + 40u), 0);
        pic_raster_attach(memory.data(), budget, line.data(), uint32_t(line.size()));
        pic_dash_mask = 0;
        pic_set_scales(1.0f, 1.0f, 0);
    }
    ~TestRaster() { pic_raster_attach(nullptr, 0, nullptr, 0); }

    // Clears the current band again (a band's setup is made once, in order).
    static void clearBand() {
        const PicBand& b = pic_band();
        std::fill(b.raster, b.raster + b.rows * b.bytesPerRow, uint8_t(0));
    }

    // The dots of the current band.
    static DeviceDots bandDots() {
        DeviceDots d;
        const PicBand& b = pic_band();
        for (int32_t k = 0; k < b.rows; ++k)
            for (int32_t x = 0; x < b.width; ++x)
                if (b.raster[k * b.bytesPerRow + x / 8] & (0x80 >> (x % 8))) d.insert({x, b.bottom + k});
        return d;
    }

    // Draws into every band (the drawing starts each band with dash mask 0) and
    // returns all dots; `rows` receives the band heights.
    static DeviceDots everyBand(const std::function<void()>& draw, std::vector<int32_t>* rows = nullptr) {
        DeviceDots all;
        for (int32_t b = 0; b < pic_band_count(); ++b) {
            pic_band_setup(b);
            pic_dash_mask = 0;
            draw();
            if (rows) rows->push_back(pic_band().rows);
            DeviceDots d = bandDots();
            all.insert(d.begin(), d.end());
        }
        return all;
    }
};
