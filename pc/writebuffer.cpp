// Write-behind buffer of the PC stand-in: gathers the bytes for one host file
// and writes them with as few host calls as the buffer allows, keeping what a
// failed write left behind.
#include "pc/writebuffer.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace pc::detail {

std::string WriteBuffer::cause() const { return error_ ? std::strerror(error_) : "no error"; }

// Writes n bytes (more calls for a short write); `done` says how many went.
// A target that is set not to block (a pipe another process made so) is
// waited for when it is full, as a blocking one would be.
bool WriteBuffer::writeAll(int fd, const uint8_t* bytes, size_t n, size_t& done) {
    done = 0;
    while (done < n) {
        ssize_t put = ::write(fd, bytes + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
        }
        if (put <= 0) {
            error_ = put < 0 ? errno : EIO;
            return false;
        }
        done += size_t(put);
    }
    error_ = 0;
    return true;
}

bool WriteBuffer::writeHeld(int fd, size_t& done) {
    done = 0;
    return length_ == 0 || writeAll(fd, data_.get(), length_, done);
}

void WriteBuffer::consume(size_t n) {
    if (n > length_) n = length_;
    if (n == 0) return;
    std::memmove(data_.get(), data_.get() + n, length_ - n);
    length_ -= n;
}

bool WriteBuffer::flush(int fd) {
    size_t done = 0;
    bool ok = writeHeld(fd, done);
    consume(done);
    return ok;
}

size_t WriteBuffer::writeNow(int fd, const uint8_t* bytes, size_t n) {
    if (!flush(fd)) return 0;
    size_t done = 0;
    writeAll(fd, bytes, n, done);
    return done;
}

size_t WriteBuffer::put(int fd, const uint8_t* bytes, size_t n) {
    if (length_ + n > capacity_ && !flush(fd)) return 0;
    if (n >= capacity_) return writeNow(fd, bytes, n);
    if (!data_) data_ = std::make_unique<uint8_t[]>(capacity_);
    std::memcpy(data_.get() + length_, bytes, n);
    length_ += n;
    return n;
}

}  // namespace pc::detail
