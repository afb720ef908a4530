// Buffered text-file reader of the picture program over DOS handles (see the
// header): one DOS read per 512 bytes, lines cut at a limit, CR dropped, Ctrl-Z
// taken as the end of the file.
#include "picture/pic_textfile.h"

#include <algorithm>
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

namespace {

// How many of the n bytes at p come before the first byte below 1Bh (CR, LF,
// Ctrl-Z and the other control characters).
uint32_t plainRun(const uint8_t* p, uint32_t n) {
    // Eight bytes at a time while none of them is below 1Bh: (w - 1Bh in every
    // byte) AND NOT w has a byte's top bit set exactly when one is.
    constexpr uint64_t ONES = 0x0101010101010101u, TOPS = 0x8080808080808080u;
    uint32_t k = 0;
    for (uint64_t w; k + 8 <= n; k += 8) {
        std::memcpy(&w, p + k, 8);
        if (((w - ONES * 0x1B) & ~w & TOPS) != 0) break;
    }
    while (k < n && p[k] > 0x1A) ++k;
    return k;
}

}  // namespace

bool PicTextFile::refill() {
    bufStart_ += len_;
    idx_ = len_ = 0;
    auto r = pc::dos::read(handle_, buf_, sizeof buf_);
    if (r.err != pc::dos::OK || r.count == 0) {
        ended_ = true;
        return false;
    }
    len_ = r.count;
    return true;
}

bool PicTextFile::takeBuffered(char* line, int32_t& n, int32_t limit, bool& any) {
    // The common line, whole in the buffer and within the limit: plain bytes,
    // perhaps a CR, and the line feed.
    const uint8_t* p = buf_ + idx_;
    if (const void* at = std::memchr(p, '\n', len_ - idx_)) {
        const uint32_t lf = uint32_t(static_cast<const uint8_t*>(at) - p);
        const uint32_t body = lf > 0 && p[lf - 1] == '\r' ? lf - 1 : lf;
        if (int64_t(body) < int64_t(limit) - n && plainRun(p, body) == body) {
            std::memcpy(line + n, p, body);
            line[n + int32_t(body)] = '\n';
            n += int32_t(body) + 1;
            idx_ += lf + 1;
            any = true;
            return true;
        }
    }
    // Any other: byte by byte.
    while (idx_ < len_ && n < limit) {
        const uint8_t c = buf_[idx_];
        if (c == 0x1A) {   // the end of the text; it stays unread
            ended_ = true;
            return true;
        }
        ++idx_;
        any = true;
        if (c == '\r') continue;
        line[n++] = char(c);
        if (c == '\n') return true;
    }
    return false;
}

int32_t PicTextFile::readLine(char* line, int32_t limit) {
    int32_t n = 0;
    bool any = false;   // a byte was taken, a carriage return too
    bool complete = false;
    while (!complete && n < limit && open_ && !ended_) {
        if (idx_ >= len_ && !refill()) break;
        complete = takeBuffered(line, n, limit, any);
    }
    std::memset(line + n, 0, size_t(limit - n) + 1);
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
