// The selection dialog: the drive of the interchange file and, for each kind of
// design object, whether and how to load it; writes the load parameter file.
#pragma once
#include <cstdint>

// Key codes that end the dialog.
enum : uint8_t { DL_KEY_ESC = 27, DL_KEY_F9 = 187 };

// Runs the two selection screens. Returns 187 (F9) after writing "DIFPRM.XMT",
// or 27 (Esc) after deleting it.
uint8_t DL_INTERACT();

// Deletes the load parameter file "DIFPRM.XMT" of the current directory; a file
// that is not there is no error.
void DL_DELETEPARAMS();
