// The ncurses front end of the PC stand-in (pc/frontend/curses.cpp), as the
// front end (pc/frontend/frontend.cpp) drives it.
#pragma once
#include <csignal>
#include <string>

namespace pc::frontend::curses {

// Takes over the terminal; false, with the reason for the user in `why`, when
// the terminal cannot show the screen (no terminal type, or one that cannot
// put the cursor anywhere).
bool start(std::string& why);
void stop();               // draws the last screen and gives the terminal back
// The output is not a terminal: the keys alone are read from the terminal on
// stdin (set raw, without echo, until stopKeys()); false when stdin is no
// terminal that can be set so.
bool startKeys();
void stopKeys();
void draw();               // draws the video buffer and the cursor
// The next key as a PC key pair: waits when `wait`, else -1 when none is
// there. Ctrl-C gives 0000h (the terminal's Ctrl-Break).
int key(bool wait);
void bell();
// Gives the terminal back from a signal handler (a fatal signal), from
// either way of use.
void restoreFromSignal();

}  // namespace pc::frontend::curses
