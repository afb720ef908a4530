// DSX006, screen save and restore: puts the whole screen, the cursor and the
// video state aside in one heap block and brings them back.
#pragma once

namespace base {

// Saves the screen, hides the cursor and clears the screen in colour index 2.
// A save while one is held is refused (the held one stays).
void DS_SAVESCREEN();
// Restores the saved screen, the cursor and the video state and releases the
// block; does nothing when no screen is saved.
void DS_RESTORESCREEN();

}  // namespace base
