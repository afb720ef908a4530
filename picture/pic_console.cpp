// Operator console of the picture program: cells and texts through the video
// BIOS (cursor, then one character with its attribute), the status row, the
// bell on the standard error handle, and key input through DOS functions 06h
// and 07h.
#include "picture/pic_console.h"

#include "pc/bios/video.h"
#include "pc/dos/dos.h"
#include "picture/pic_params.h"

namespace {
constexpr int STATUS_BLANKS = 64;
}

void pic_put_cell(int row, int col, uint8_t ch, uint8_t attr) {
    pc::video::setCursor(uint8_t(row), uint8_t(col));   // 10h/02h
    pc::video::writeCell(ch, attr, 1);                  // 10h/09h
}

void pic_print_at(int row, int col, uint8_t attr, const char* text) {
    for (; *text; ++text, ++col) pic_put_cell(row, col, uint8_t(*text), attr);
}

void pic_clear_screen() {
    pc::video::scrollUp(0, 0x07, 0, 0, 25, 79);   // 10h/06h, rows 0 to 25
}

int pic_get_key() { return pc::dos::consoleInputNoEcho(); }   // 21h/07h

int pic_poll_key() {   // 21h/06h with FFh
    int c = pc::dos::directConsoleInput();
    return c < 0 ? 0xFF : c;
}

void pic_bell() {
    const uint8_t bel = 7;
    pc::dos::write(pc::dos::STDERR, &bel, 1);
}

void pic_blank_status() {
    for (int col = 0; col < STATUS_BLANKS; ++col)
        pic_put_cell(PIC_STATUS_ROW, col, ' ', uint8_t(pic_params.normalAttr));
}

void pic_status(const char* text) {
    pic_print_at(PIC_STATUS_ROW, 0, uint8_t(pic_params.normalAttr), text);
}

void pic_warning(const char* text) {
    pic_print_at(PIC_STATUS_ROW, 0, uint8_t(pic_params.warningAttr), text);
}

int pic_wait_choice(bool withEsc) {
    for (;;) {
        int key = pic_get_key();
        if (key == 13 || (withEsc && key == 27)) return key;
        pic_bell();
    }
}
