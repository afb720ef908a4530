// A DOS text file read line by line, as the system parameter file and the
// printer pointer file are read: lines end at LF, CR characters are dropped,
// each line is cut to 255 characters (the rest of a longer line is skipped),
// and the file ends at its last byte or at a Ctrl-Z.
#pragma once
#include <cstdint>
#include <string>

#include "base/CountedString.h"

namespace base {

class TextFile {
public:
    static constexpr int LINE_MAX = 255;

    // Opens the file for reading; error() tells whether that worked.
    explicit TextFile(const std::string& name);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // The DOS error of the open, 0 when the file is open.
    uint16_t error() const { return error_; }
    // The name opened a device (PRN, LPT1, ...) rather than a file.
    bool isDevice() const;
    // The next line, or false at the end of the file.
    bool readLine(CountedString<LINE_MAX>& line);

private:
    bool nextByte(uint8_t& c);

    uint16_t error_ = 0;
    uint16_t handle_ = 0;
    bool ended_ = false;
    uint8_t buffer_[512];
    uint32_t filled_ = 0, next_ = 0;
};

}  // namespace base
