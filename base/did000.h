// Dates in the country's order: conversion between the display date that the
// user sees (10 characters, '/' between the parts, in the order of the DOS
// country setting) and the sortable YYYYMMDD text that the interchange file
// carries. Both conversions are plain character copies: nothing is checked.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/CountedString.h"
#include "base/TextArg.h"

namespace base {

// The date format word of the DOS country information (function 38h): 0
// month-day-year, 1 day-month-year, 2 year-month-day. Asked afresh each time.
uint16_t DT_DATEORDER();

// Display date (exactly 10 characters, no length byte) to YYYYMMDD: the result
// gets the length 8; under an unknown date order its characters stay as they
// were. The result's declared maximum must hold 8 characters.
void DT_DISPTOYMD(const char* display, CountedRef ymd);

// YYYYMMDD to a display date: the 10 characters are filled with '/', then year,
// month and day are copied into their places (ten '/' under an unknown order).
// Characters missing from a short text count as '0'.
void DT_YMDTODISP(TextArg ymd, char* display);

// The two copies under a given date order. dateFromYmd fills the 10 characters
// with `fill`, and under a known order puts '/' between the parts and the
// YYYYMMDD characters in their places. dateToYmd copies the parts of a display
// date into 8 characters; false (nothing copied) under an unknown order.
void dateFromYmd(uint16_t order, std::string_view ymd, char fill, char* display);
bool dateToYmd(uint16_t order, const char* display, char* ymd);

}  // namespace base
