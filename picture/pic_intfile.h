// Intermediate picture file of the picture program: the line reader over the
// open file (Title, Page, Style, Vector, String and ARC lines), the five line
// parsers, the records they fill, and the raw file positions by which the
// renderer returns to the start of a page before every band.
#pragma once
#include <cstdint>
#include <string>

constexpr int PIC_LINE_MAX = 149;      // characters of a line, its line feed included
constexpr int PIC_TEXT_MAX = 25;       // picture name, first-page caption
constexpr int PIC_HEADING_MAX = 80;

// pic_next_line's result at the end of the file (distinct from every byte, so
// a line that begins with byte FFh is an unknown tag, not the end).
constexpr int PIC_TAG_END = -1;

struct PicTitle {
    float xFactor = 0, yFactor = 0;
    int16_t rotate = 0;              // non-zero: a quarter turn
    int16_t pages = 0;               // for the page counter only
    char name[PIC_TEXT_MAX + 1] = "";
    char caption[PIC_TEXT_MAX + 1] = "";    // first-page caption
    char heading[PIC_HEADING_MAX + 1] = ""; // page heading
};

struct PicPage {
    int16_t number = 0, row = 0, column = 0;
};

struct PicStyle {
    int16_t first = 0, mask = 0, third = 0;   // only the mask is used
};

struct PicVector {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PicString {
    int32_t x = 0, y = 0;            // left end of the first character's baseline
    int16_t width = 0, height = 0;   // character box, picture units
    int32_t length = 0;              // characters in text
    char text[PIC_LINE_MAX + 1] = "";
};

extern PicTitle pic_title;
extern PicPage pic_page;
extern uint16_t pic_dash_mask;           // set by every Style line; 0 = solid
extern char pic_line[PIC_LINE_MAX + 1];  // the current line, zero-terminated

// Opens / closes the intermediate file (a text file).
bool pic_open_intfile(const std::string& name);
void pic_close_intfile();

// Reads the next line into pic_line and returns its tag (0..255); at the end of
// the file sets the end-of-file flag (pic_eof) and returns PIC_TAG_END. Once the
// flag is 1 it returns PIC_TAG_END without reading.
int pic_next_line();

// Parsers of the current line; they always succeed.
void pic_parse_title(PicTitle& t);
void pic_parse_page(PicPage& p);
void pic_parse_style(PicStyle& s);   // also sets pic_dash_mask to s.mask
void pic_parse_vector(PicVector& v);
void pic_parse_string(PicString& s);

// Raw position of the intermediate file (after the current line), and the
// return to it; false when the position cannot be taken or restored.
bool pic_tell_intfile(uint32_t& pos);
bool pic_seek_intfile(uint32_t pos);
