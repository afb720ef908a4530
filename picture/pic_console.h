// Operator console of the picture program: cells and texts on the 80x25 screen
// through the video BIOS, the status row 24, the bell, and the keyboard through
// the DOS console input functions.
#pragma once
#include <cstdint>

constexpr int PIC_STATUS_ROW = 24;

void pic_put_cell(int row, int col, uint8_t ch, uint8_t attr);
void pic_print_at(int row, int col, uint8_t attr, const char* text);
void pic_clear_screen();
int pic_get_key();    // waits; an extended key gives 0, then its scan code
int pic_poll_key();   // the waiting character, or FFh when none is waiting
void pic_bell();      // character 7 to the standard error handle

// Blanks row 24: 64 blanks from column 0 in the normal attribute.
void pic_blank_status();
// Writes a status text at row 24 column 0 in the normal attribute (no blanking).
void pic_status(const char* text);
// Writes a message at row 24 column 0 in the warning attribute.
void pic_warning(const char* text);

// Waits for Enter (13), or also Esc (27) when `withEsc`; every other key sounds
// the bell (an extended key is two keys: 0, then its scan code). Returns 13 or 27.
int pic_wait_choice(bool withEsc);
