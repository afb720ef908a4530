// MSX000, the message file and message display: the numbered messages of
// MSFILE.QX (screen command lists and texts at a row and column in a colour
// index), its index read once at start-up, and the display of one message.
#pragma once
#include <cstdint>
#include <string_view>

namespace base {

constexpr int MSG_COUNT = 900;

// The last prompt command run: its four parameters and its colour-index word,
// which is the number of choice letters MS_CHOICE accepts.
extern int16_t PROMPT_DESC[5];

// Opens DIRECTORY\MSFILE.QX and reads its index; a missing file stops the
// program ("Message file missing", 5000).
void MS_OPEN(std::string_view directory);
void MS_CLOSE();
// Runs the records of message n in order; an empty message does nothing.
void MS_SHOW(int16_t n);
// Shows message n with the cursor hidden and reads a choice letter (returned as
// a capital) or Esc (27).
void MS_CHOICE(int16_t n, uint8_t& character);

}  // namespace base
