// Test decoders of printer streams: they read back the bytes the picture
// program sends to a page printer (HP PCL raster graphics) or to a pin printer
// (column-graphics lines between the hardware option's control sequences) and
// give the dots the printer would put on paper, so tests compare drawings.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Printed dots as (row, column): row 0 is the first row on paper, rows grow
// downwards, column 0 is the left edge.
using Dots = std::set<std::pair<int32_t, int32_t>>;

// The pages of a stream: a page ends at the page-end sequence (escape slot 5,
// a form feed in the tests), after which the next page starts at row 0.
struct DecodeResult {
    std::vector<Dots> pages;
    std::string error;    // empty when the stream was understood
};

// PCL: cursor positioning (ESC *p#X, ESC *p#Y, relative with a sign), raster
// start (ESC *r#A), raster transfers (ESC *b#W and its bytes, each moving one
// row down) and raster end; `unit` is 300 div resolution. Other bytes and
// commands are skipped.
DecodeResult decodePcl(const std::string& stream, int unit, const std::string& pageEnd = "\f");

// Pin printer: a graphics line is `line` (slot 4) followed by the column count
// (low byte first) and pins/8 bytes per column; `row` (slot 6) feeds one raster
// row, `group` (slot 7) feeds (pins - 1) * spacing + 1 rows, `subpass` (slot 8)
// feeds nothing. Row 0 is the top pin's row at the start of the stream.
struct PinFormat {
    int pins = 8;
    int spacing = 1;
    std::string line, row, group, subpass;
    std::string pageEnd = "\f";
};
DecodeResult decodePin(const std::string& stream, const PinFormat& format);

// Moves every dot by (dr, dc).
Dots shifted(const Dots& dots, int32_t dr, int32_t dc);
// A short listing of the dots in `a` but not in `b` and the other way round.
std::string dotDiff(const Dots& a, const Dots& b);
