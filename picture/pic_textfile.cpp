// Buffered text-file reader of the picture program over DOS handles (see the
// header): one DOS read per 512 bytes, lines cut at a limit, CR dropped, Ctrl-Z
// taken as the end of the file.
#include "picture/pic_textfile.h"

#include <cstring>

#include "pc/dos/dos.h"

bool PicTextFile::open(const std::string& name) {
    close();
    auto r = pc::dos::open(name, pc::dos::OPEN_READ);
    if (r.err != pc::dos::OK) return false;
    handle_ = r.handle;
    open_ = true;
    ended_ = false;
    bufStart_ = 0;
    len_ = idx_ = 0;
    return true;
}

void PicTextFile::close() {
    if (open_) pc::dos::close(handle_);
    open_ = false;
}

int PicTextFile::next() {
    if (!open_ || ended_) return -1;
    if (idx_ >= len_) {
        bufStart_ += len_;
        idx_ = len_ = 0;
        auto r = pc::dos::read(handle_, buf_, sizeof buf_);
        if (r.err != pc::dos::OK || r.count == 0) {
            ended_ = true;
            return -1;
        }
        len_ = r.count;
    }
    uint8_t c = buf_[idx_];
    if (c == 0x1A) {   // Ctrl-Z: end of the text
        ended_ = true;
        return -1;
    }
    ++idx_;
    return c;
}

int32_t PicTextFile::readLine(char* line, int32_t limit) {
    std::memset(line, 0, size_t(limit) + 1);
    int32_t n = 0;
    bool any = false;
    while (n < limit) {
        int c = next();
        if (c < 0) break;
        any = true;
        if (c == '\r') continue;
        line[n++] = char(c);
        if (c == '\n') break;
    }
    return any ? n : -1;
}

bool PicTextFile::tell(uint32_t& pos) const {
    const uint64_t at = bufStart_ + idx_;
    if (!open_ || at > UINT32_MAX) return false;
    pos = uint32_t(at);
    return true;
}

bool PicTextFile::seek(uint32_t pos) {
    if (!open_) return false;
    // DOS takes a position from the start as an unsigned 32-bit number.
    auto r = pc::dos::seek(handle_, int32_t(pos), pc::dos::SEEK_FROM_START);
    if (r.err != pc::dos::OK || r.count != pos) return false;
    bufStart_ = pos;
    idx_ = len_ = 0;
    ended_ = false;
    return true;
}
