// Intermediate picture file of the picture program: reads its tagged lines one
// at a time (never looking ahead), parses the Title, Page, Style, Vector and
// String lines, and records and restores raw file positions for the renderer.
#include "picture/pic_intfile.h"

#include <cstring>

#include "picture/pic_params.h"
#include "picture/pic_state.h"
#include "picture/pic_textfile.h"

PicTitle pic_title;
PicPage pic_page;
uint16_t pic_dash_mask = 0;
char pic_line[PIC_LINE_MAX + 1] = "";

namespace {

PicTextFile intfile;

// Fields of the current line start at its third character; a line shorter than
// that has only empty fields.
const char* firstField() {
    if (!pic_line[0]) return pic_line;
    return pic_line[1] ? pic_line + 2 : pic_line + 1;
}

// The position of the field after the one at p: after the next comma, or the
// end of the line.
const char* afterField(const char* p) {
    while (*p && *p != ',') ++p;
    return *p ? p + 1 : p;
}

// Copies a text field of at most `max` characters, without the line end when
// the field ends its line; returns the position of the next field.
const char* textField(const char* p, char* out, int max) {
    p = pic_next_field(p, out, max);
    size_t n = std::strlen(out);
    if (n && out[n - 1] == '\n') out[n - 1] = 0;
    return p;
}

// Copies up to `max` characters from p until the line feed or the end of the
// line (max < 0: no limit beyond the room of `out`); returns the count.
int32_t restOfLine(const char* p, char* out, int32_t max, int32_t room) {
    int32_t n = 0;
    while (p[n] && p[n] != '\n' && n < room && (max < 0 || n < max)) {
        out[n] = p[n];
        ++n;
    }
    out[n] = 0;
    return n;
}

int32_t longField(const char*& p) {
    int32_t v = 0;
    p = afterField(pic_scan_long(p, v));
    return v;
}

int16_t shortField(const char*& p) { return int16_t(longField(p)); }

}  // namespace

bool pic_open_intfile(const std::string& name) {
    pic_line[0] = 0;
    return intfile.open(name);
}

void pic_close_intfile() { intfile.close(); }

int pic_next_line() {
    if (pic_eof == 1) return PIC_TAG_END;
    if (intfile.readLine(pic_line, PIC_LINE_MAX) < 0) {
        pic_eof = 1;
        return PIC_TAG_END;
    }
    return uint8_t(pic_line[0]);
}

void pic_parse_title(PicTitle& t) {
    const char* p = firstField();
    t.xFactor = float(pic_atof(p));
    p = afterField(p);
    t.yFactor = float(pic_atof(p));
    p = afterField(p);
    t.rotate = shortField(p);
    t.pages = shortField(p);
    p = textField(p, t.name, PIC_TEXT_MAX);
    p = textField(p, t.caption, PIC_TEXT_MAX);
    restOfLine(p, t.heading, PIC_HEADING_MAX, PIC_HEADING_MAX);
}

void pic_parse_page(PicPage& page) {
    const char* p = firstField();
    page.row = shortField(p);
    page.column = shortField(p);
    page.number = shortField(p);
}

void pic_parse_style(PicStyle& s) {
    const char* p = firstField();
    s.first = shortField(p);
    s.mask = shortField(p);
    s.third = shortField(p);
    pic_dash_mask = uint16_t(s.mask);
}

void pic_parse_vector(PicVector& v) {
    const char* p = firstField();
    v.x1 = longField(p);
    v.y1 = longField(p);
    v.x2 = longField(p);
    v.y2 = longField(p);
}

void pic_parse_string(PicString& s) {
    const char* p = firstField();
    s.x = longField(p);
    s.y = longField(p);
    s.width = shortField(p);
    s.height = shortField(p);
    // The text starts just after the count field's comma; without that comma
    // there is no text.
    int16_t count = int16_t(pic_atol(p));
    const char* comma = std::strchr(p, ',');
    if (!comma) {
        s.text[0] = 0;
        s.length = 0;
        return;
    }
    s.length = restOfLine(comma + 1, s.text, count, PIC_LINE_MAX);
}

bool pic_tell_intfile(uint32_t& pos) { return intfile.tell(pos); }

bool pic_seek_intfile(uint32_t pos) { return intfile.seek(pos); }
