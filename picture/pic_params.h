// Parameter and hardware files of the picture program: the records filled from
// the system parameter file (page length, screen attributes, hardware file and
// device, serial port) and from the chosen option section of the printer
// hardware file (raster size, line counts, pin head, device class, resolution,
// control sequences), and the two readers that fill them.
#pragma once
#include <cstdint>
#include <string>

// One control sequence: a length 0..31 and that many bytes.
struct PicEscape {
    uint8_t length = 0;
    uint8_t bytes[31] = {};
};

constexpr int PIC_NAME_MAX = 13;     // hardware file name and device name
constexpr int PIC_SLOTS = 10;        // escape slots 0..9
constexpr int PIC_ESCAPE_MAX = 31;

// Values from PARAMS.DAT (PL, S3, PO, CP lines).
struct PicParams {
    int16_t pageLength = 66;             // PL, lines
    int16_t normalAttr = 7;              // S3
    int16_t highlightAttr = 7;
    int16_t warningAttr = 7;
    char hardwareFile[PIC_NAME_MAX + 1] = "";  // PO field 1
    char optionLetter = ' ';                   // PO field 2; a blank = none
    char deviceName[PIC_NAME_MAX + 1] = "";    // PO rest of the line
    int16_t port = -1;                   // CP, 1 or 2
    int16_t baud = -1;
    char parity = 0;                     // 'E', 'O', 'N'; 0 = none
    int16_t wordLength = -1;
    int16_t stopBits = -1;
    int16_t timeout = -1;                // seconds; 9999 = no limit
};

// The chosen option section of the hardware file. Every value 0 and every
// sequence empty until the section is read.
struct PicHardware {
    float xFactor = 0, yFactor = 0;      // F (replaced by the title line's factors)
    int16_t autoFlag = 0;                // A (no effect)
    int16_t width = 0;                   // S: raster width W in dots
    int32_t height = 0;                  // S: replaced by the raster height Hr at start-up
    int16_t lines[4] = {};               // T: lines of the page length not printable;
                                         //    lines[1] != 0 switches the page heading on
    int16_t cFlag = 0;                   // C (no effect)
    int16_t minTextHeight = 0;           // B: dots; smaller texts become strokes
    int16_t o[2] = {};                   // O (no effect)
    int16_t pins = 0;                    // N: pins of the print head
    int16_t passSpacing = 0;             // G: rows between two adjacent pins
    int16_t manualFeed = 0;              // U: 1 = form prompt before every page
    int16_t dotsPerLine = 0;             // H: raster rows per line of the page length
    int16_t deviceClass = 0;             // Y: 0 pin printer, 1 page printer (PCL)
    int16_t resolution = 0;              // R: dots per inch of a page printer
    int16_t k = 0;                       // K (no effect)
    PicEscape escape[PIC_SLOTS];         // E: the ten control sequences
};

// Where the escape slots are sent.
enum PicSlot : int {
    PIC_SLOT_JOB_START = 0, PIC_SLOT_JOB_END = 1, PIC_SLOT_PAGE_START = 2,
    PIC_SLOT_PAGE_BODY = 3, PIC_SLOT_LINE = 4, PIC_SLOT_PAGE_END = 5,
    PIC_SLOT_ROW = 6, PIC_SLOT_GROUP = 7, PIC_SLOT_SUBPASS = 8, PIC_SLOT_HEADING = 9,
};

extern PicParams pic_params;
extern PicHardware pic_hardware;

// Reads SYSDIR\PARAMS.DAT into pic_params (page length and attributes back to
// their defaults first). A missing file leaves the defaults.
void pic_read_params(const std::string& sysdir);

// The decimal value of `count` characters of `text` from position `first`,
// without any check (value = value * 10 + code - '0'); positions past the end
// of the text read as NUL.
int16_t pic_digits(const char* text, int first, int count);

// Copies the field at `pos` up to the next comma or the end of the text into
// `field` (at most `max` characters, the rest skipped, zero-terminated).
// Returns the position after the comma, or the end of the text.
const char* pic_next_field(const char* pos, char* field, int max);

// Integer of a field: leading white space, optional sign, digits; stops at the
// first other character; wraps modulo 2^32.
int32_t pic_atol(const char* p);
// The same, and the position where the reading stopped.
const char* pic_scan_long(const char* p, int32_t& value);
// Real of a field: sign, digits, decimal point, exponent; 0 when none.
double pic_atof(const char* p);

// Results of pic_find_option.
enum : int { PIC_HW_OK = 0, PIC_HW_NO_FILE = 1, PIC_HW_NO_OPTION = 2, PIC_HW_SYNTAX = -1 };

// Finds the section "/letter" of the hardware file at `path` and reads it into
// pic_hardware: 0 read, 1 file not found, 2 no such section, -1 syntax error.
int pic_find_option(const std::string& path, char letter);
