// Test helpers for the picture units (see picture_support.h).
#include "picture_support.h"

#include <sstream>

#include "pc/bios/video.h"

std::string screenRow(int row) {
    std::istringstream in(pc::video::textSnapshot());
    std::string line;
    for (int r = 0; r <= row && std::getline(in, line); ++r) {
    }
    return line;
}
