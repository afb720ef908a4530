// The end of a program on the PC stand-in as it travels: the stand-in raises
// it where the program ends (DOS terminate, the end of the key script, a
// Ctrl-Break without a handler, a signal to stop) and the machine catches it.
#pragma once

namespace pc {

// `normalEnd` is true for a normal end (DOS terminate) and false for every
// other end.
struct ProgramExit {
    int code;
    bool normalEnd;
};

}  // namespace pc
