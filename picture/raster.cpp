// Raster bands and line drawing: band geometry from the raster budget, the
// current band, scaling and rotation of vectors, and the dashed Bresenham line
// clipped dot by dot to the band.
#include "picture/raster.h"

#include "picture/pic_intfile.h"

#include <cstddef>
#include <cstring>

namespace {

struct RasterState {
    PicRasterSettings settings;
    int32_t bytesPerRow = 0;
    int32_t scaleX = 0, scaleY = 0;
    bool rotate = false;
    uint8_t* raster = nullptr;
    uint32_t budget = 0;          // M
    uint8_t* lineBuffer = nullptr;
    uint32_t lineBufferSize = 0;
    int32_t bandCount = 0;
    int32_t bandHeight = 0;       // every band but the first (the last may be shorter)
    int32_t firstBandHeight = 0;
    PicBand band{};
};

RasterState s;

int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Sets a dot given in 64-bit device coordinates when it lies in the band.
inline void setDot(int64_t x, int64_t y) {
    const PicBand& b = s.band;
    int64_t row = y - b.bottom;
    if (x < 0 || x >= b.width || row < 0 || row >= b.rows) return;
    b.raster[row * b.bytesPerRow + (x >> 3)] |= uint8_t(0x80u >> (x & 7));
}

// Floor and ceiling of a quotient with a positive divisor.
template <class Int>
Int floorDiv(Int a, Int d) { return a >= 0 ? a / d : -((-a + d - 1) / d); }
template <class Int>
Int ceilDiv(Int a, Int d) { return -floorDiv(-a, d); }

// The walk of a line whose major coordinate runs from `major0` over `steps`
// positions and whose minor coordinate starts at `minor0` and moves by `step`
// `minorDiff` times in all. Only the positions whose dots can fall inside the
// clip window [majorLo, majorHi] x [minorLo, minorHi] are walked; the Bresenham
// state at the first of them is computed directly, so the dots set are exactly
// those of a walk from the line's start.
struct Walk {
    int64_t major0, minor0, steps, minorDiff;
    int step;
    bool xMajor;
};

// The first step of the walk to take: the Bresenham state (minor increments k
// and decision d) there, and the range of steps to walk; false when no step's
// dot can fall inside the window. After i steps the minor coordinate has moved
// k(i) = floor((2 m i + D - 1) / (2 D)) times. `Int` is wide enough for the
// products of the differences with the window's bounds.
template <class Int>
bool walkRange(const Walk& w, int64_t minorLo, int64_t minorHi, int64_t& iLo, int64_t& iHi,
               int64_t& k, int64_t& d) {
    const Int D = w.steps, m = w.minorDiff;
    const Int kLo = w.step > 0 ? minorLo - w.minor0 : w.minor0 - minorHi;
    const Int kHi = w.step > 0 ? minorHi - w.minor0 : w.minor0 - minorLo;
    if (m == 0) {
        if (kLo > 0 || kHi < 0) return false;
    } else {
        const Int first = ceilDiv<Int>(2 * D * kLo - D + 1, 2 * m);
        const Int last = floorDiv<Int>(2 * D * (kHi + 1) - D, 2 * m);
        if (first > Int(iHi) || last < Int(iLo)) return false;
        if (first > Int(iLo)) iLo = int64_t(first);
        if (last < Int(iHi)) iHi = int64_t(last);
    }
    const Int k0 = (2 * m * Int(iLo) + D - 1) / (2 * D);
    k = int64_t(k0);
    d = int64_t(2 * m - D + 2 * m * Int(iLo) - 2 * D * k0);
    return true;
}

// The dots of `count` steps of a walk from (major, minor) with decision d,
// every one of them in the band: the walk moves a row pointer and a dot
// instead of computing and checking each dot's place.
void walkInside(int64_t major, int64_t minor, int64_t count, int64_t d, int64_t up,
                int64_t flat, int step, bool xMajor, uint16_t mask) {
    const PicBand& b = s.band;
    const std::ptrdiff_t bpr = b.bytesPerRow;
    if (xMajor) {   // major = x, minor = y: the row moves on a minor step
        uint8_t* row = b.raster + (minor - b.bottom) * bpr;
        const std::ptrdiff_t rowStep = step > 0 ? bpr : -bpr;
        for (int64_t i = 0; i < count; ++i, ++major) {
            if ((uint16_t(major) & mask) == 0) row[major >> 3] |= uint8_t(0x80u >> (major & 7));
            if (d > 0) {
                row += rowStep;
                d += up;
            } else {
                d += flat;
            }
        }
        return;
    }
    // major = y, minor = x: the row moves on every step
    uint8_t* row = b.raster + (major - b.bottom) * bpr;
    for (int64_t i = 0; i < count; ++i, ++major, row += bpr) {
        if ((uint16_t(major) & mask) == 0) row[minor >> 3] |= uint8_t(0x80u >> (minor & 7));
        if (d > 0) {
            minor += step;
            d += up;
        } else {
            d += flat;
        }
    }
}

void walkClipped(const Walk& w, int64_t majorLo, int64_t majorHi, int64_t minorLo,
                 int64_t minorHi, uint16_t mask) {
    const int64_t D = w.steps, m = w.minorDiff;
    int64_t iLo = majorLo - w.major0 > 0 ? majorLo - w.major0 : 0;
    int64_t iHi = majorHi - w.major0 < D - 1 ? majorHi - w.major0 : D - 1;
    if (iLo > iHi) return;
    // Lines from scaled vectors are far shorter than 2^30 dots and stay within
    // 2^30 of the window, so 64 bits hold every product; longer lines use 128.
    constexpr int64_t SMALL = int64_t(1) << 30;
    auto near = [&](int64_t v) { return v > -SMALL && v < SMALL; };
    const bool small = D < SMALL && near(minorLo - w.minor0) && near(minorHi - w.minor0);
    int64_t k = 0, d = 0;
    if (!(small ? walkRange<int64_t>(w, minorLo, minorHi, iLo, iHi, k, d)
                : walkRange<__int128>(w, minorLo, minorHi, iLo, iHi, k, d)))
        return;
    int64_t major = w.major0 + iLo;
    int64_t minor = w.minor0 + (w.step > 0 ? k : -k);
    const int64_t up = 2 * m - 2 * D, flat = 2 * m;
    if (small) {
        // The minor coordinate at the last step: when both ends lie in the
        // window, every dot between does, and the walk needs no dot checks.
        const int64_t kEnd = (2 * m * iHi + D - 1) / (2 * D);
        const int64_t minorEnd = w.minor0 + (w.step > 0 ? kEnd : -kEnd);
        auto inside = [&](int64_t v) { return v >= minorLo && v <= minorHi; };
        if (inside(minor) && inside(minorEnd)) {
            walkInside(major, minor, iHi - iLo + 1, d, up, flat, w.step, w.xMajor, mask);
            return;
        }
    }
    for (int64_t i = iLo; i <= iHi; ++i) {
        if ((uint16_t(major) & mask) == 0) {
            if (w.xMajor) setDot(major, minor);
            else setDot(minor, major);
        }
        if (d > 0) {
            minor += w.step;
            d += up;
        } else {
            d += flat;
        }
        ++major;
    }
}

}  // namespace

void pic_raster_configure(const PicRasterSettings& settings) {
    s.settings = settings;
    s.bytesPerRow = (int32_t(settings.width) + 7) / 8;
}

int32_t pic_fixed_factor(float factor) {
    double v = double(factor) * 1024.0;
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return int32_t(v);
}

void pic_set_scales(float xFactor, float yFactor, int16_t rotate) {
    s.scaleX = pic_fixed_factor(xFactor);
    s.scaleY = pic_fixed_factor(yFactor);
    s.rotate = rotate != 0;
}

int32_t pic_scale_x() { return s.scaleX; }
int32_t pic_scale_y() { return s.scaleY; }
bool pic_rotated() { return s.rotate; }

uint32_t pic_line_buffer_needed() {
    const PicRasterSettings& h = s.settings;
    if (h.deviceClass == 0)
        return uint32_t(h.pins / 8) * uint32_t(h.width) + uint32_t(h.slot4Length) + 2;
    return uint32_t(h.width / 8) + 8;
}

void pic_raster_attach(uint8_t* raster, uint32_t budget, uint8_t* lineBuffer,
                       uint32_t lineBufferSize) {
    s.raster = raster;
    s.budget = budget;
    s.lineBuffer = lineBuffer;
    s.lineBufferSize = lineBufferSize;
}

int16_t pic_raster_init() {
    const PicRasterSettings& h = s.settings;
    const int32_t hr = h.height;
    s.bytesPerRow = (int32_t(h.width) + 7) / 8;
    // A row wider than the whole budget leaves no room for a band at all.
    const uint32_t fit32 = s.bytesPerRow > 0 ? s.budget / uint32_t(s.bytesPerRow) : 0;
    const int64_t fit = fit32;
    if (fit == 0) return 2;
    if (fit >= hr) {
        s.bandCount = 1;
        s.bandHeight = s.firstBandHeight = hr;
    } else if (h.deviceClass == 0) {
        // Pin printers: every band below the top one holds whole pass groups, and
        // the top band takes the remainder, so its groups sit on the rows they
        // would have in a single band and the passes run on across the bands.
        const int64_t group = int64_t(h.pins) * h.passSpacing;
        if (group <= 0 || fit < group) return 2;
        s.bandHeight = int32_t(fit / group * group);
        s.bandCount = (hr + s.bandHeight - 1) / s.bandHeight;
        s.firstBandHeight = hr - (s.bandCount - 1) * s.bandHeight;
    } else {
        s.bandCount = int32_t((hr + fit - 1) / fit);
        int64_t height = hr / s.bandCount + 1;
        s.bandHeight = s.firstBandHeight = int32_t(height < fit ? height : fit);
    }
    s.band = PicBand{s.raster, s.bytesPerRow, h.width, 0, hr, hr, -1, s.bandCount};
    return 0;
}

void pic_band_setup(int32_t b) {
    PicBand& band = s.band;
    band.number = b;
    if (b == 0) {
        band.rows = s.firstBandHeight;
        band.top = s.settings.height - 1;
        band.bottom = s.settings.height - s.firstBandHeight;
    } else {
        band.top = band.bottom - 1;
        band.bottom -= s.bandHeight;
        if (band.bottom < 0) band.bottom = 0;
        band.rows = band.top - band.bottom + 1;
    }
    std::memset(s.raster, 0, size_t(band.rows) * size_t(s.bytesPerRow));
}

const PicBand& pic_band() { return s.band; }
int32_t pic_band_count() { return s.bandCount; }
int32_t pic_band_height() { return s.bandHeight; }
int32_t pic_first_band_height() { return s.firstBandHeight; }
uint32_t pic_raster_budget() { return s.budget; }
uint8_t* pic_line_buffer() { return s.lineBuffer; }
uint32_t pic_line_buffer_size() { return s.lineBufferSize; }

void pic_draw_vector(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (s.rotate) {
        pic_swap_long(x1, y1);
        pic_swap_long(x2, y2);
    }
    x1 = pic_scale(x1, s.scaleX);
    x2 = pic_scale(x2, s.scaleX);
    y1 = pic_scale(y1, s.scaleY);
    y2 = pic_scale(y2, s.scaleY);
    if (s.rotate) {
        x1 = wrapSub(s.settings.width - 1, x1);
        x2 = wrapSub(s.settings.width - 1, x2);
    }
    pic_draw_line(x1, y1, x2, y2);
}

void pic_draw_segment(const PicPoint& a, const PicPoint& b) { pic_draw_vector(a.x, a.y, b.x, b.y); }

void pic_copy_point(PicPoint& destination, const PicPoint& source) { destination = source; }

void pic_add_point(PicPoint& destination, const PicPoint& source) {
    destination.x = int32_t(uint32_t(destination.x) + uint32_t(source.x));
    destination.y = int32_t(uint32_t(destination.y) + uint32_t(source.y));
}

void pic_swap_long(int32_t& a, int32_t& b) {
    int32_t t = a;
    a = b;
    b = t;
}

void pic_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const PicBand& band = s.band;
    const int32_t w = band.width;
    if (x1 < 0 && x2 < 0) return;
    if (x1 >= w && x2 >= w) return;
    if (y1 < band.bottom && y2 < band.bottom) return;
    if (y1 > band.top && y2 > band.top) return;
    // Differences in 64 bits: device coordinates never come near the 32-bit limits,
    // and where they might, nothing overflows.
    int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const bool xMajor = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy);
    int64_t ma = xMajor ? x1 : y1, mi = xMajor ? y1 : x1;
    int64_t majorDiff = xMajor ? dx : dy, minorDiff = xMajor ? dy : dx;
    if (majorDiff < 0) {
        ma = xMajor ? x2 : y2;
        mi = xMajor ? y2 : x2;
        majorDiff = -majorDiff;
        minorDiff = -minorDiff;
    }
    int step = 1;
    if (minorDiff < 0) {
        step = -1;
        minorDiff = -minorDiff;
    }
    if (majorDiff == 0) {
        setDot(x1, y1);
        return;
    }
    Walk walk{ma, mi, majorDiff, minorDiff, step, xMajor};
    if (xMajor) walkClipped(walk, 0, w - 1, band.bottom, band.top, pic_dash_mask);
    else walkClipped(walk, band.bottom, band.top, 0, w - 1, pic_dash_mask);
    setDot(x1, y1);
    setDot(x2, y2);
}

void pic_set_dot(int32_t x, int32_t y) { setDot(x, y); }
