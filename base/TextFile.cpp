// A DOS text file read line by line (see TextFile.h), through DOS file reads
// of a buffer at a time.
#include "base/TextFile.h"

#include "pc/dos/dos.h"

namespace base {

namespace {

// Bytes go from DOS reads into buffer_ and through nextByte to readLine; ended_ stays set after a
// Ctrl-Z or an empty read, so later calls deliver nothing.
constexpr uint8_t CTRL_Z = 0x1A;

}  // namespace

TextFile::TextFile(const std::string& name) {
    auto r = pc::dos::open(name, pc::dos::OPEN_READ);
    error_ = r.err;
    handle_ = r.handle;
}

TextFile::~TextFile() {
    // After a failed open there is no handle to close.
    if (error_ == pc::dos::OK) pc::dos::close(handle_);
}

bool TextFile::isDevice() const { return error_ == pc::dos::OK && pc::dos::isDevice(handle_); }

bool TextFile::nextByte(uint8_t& c) {
    if (ended_ || error_ != pc::dos::OK) return false;
    if (next_ == filled_) {
        auto r = pc::dos::read(handle_, buffer_, sizeof buffer_);
        next_ = 0;
        // A failed read counts as zero bytes: callers see the end of the file, and error() stays
        // 0.
        filled_ = r.err == pc::dos::OK ? r.count : 0;
        if (filled_ == 0) {
            ended_ = true;
            return false;
        }
    }
    c = buffer_[next_++];
    if (c == CTRL_Z) ended_ = true;
    return !ended_;
}

bool TextFile::readLine(CountedString<LINE_MAX>& line) {
    std::string text;
    bool any = false;
    uint8_t c;
    while (nextByte(c)) {
        any = true;
        if (c == '\n') break;
        if (c != '\r' && text.size() < size_t(LINE_MAX)) text += char(c);
    }
    line.ref().cut(text);
    // True for a blank or unterminated line too: "AB" then Ctrl-Z gives "AB", and the next call
    // returns false.
    return any;
}

}  // namespace base
