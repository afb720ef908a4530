// Write-behind buffer of the PC stand-in: what the programs write to a host
// file (a printer or serial target, a DOS file) is gathered and written in
// large pieces, and what could not be written stays in the buffer with the
// cause, so that nothing is dropped and a failure is never taken for success.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pc::detail {

class WriteBuffer {
public:
    explicit WriteBuffer(size_t capacity) : capacity_(capacity) {}

    // Takes n bytes for the host file `fd`: into the buffer, after writing
    // what it holds when they do not fit (a piece at least as large as the
    // buffer is written at once). Returns how many bytes were taken: n, or
    // fewer when a host write failed (the cause in error()); the bytes the
    // buffer already held are never lost, they stay until a flush writes them.
    size_t put(int fd, const uint8_t* bytes, size_t n);
    // Writes everything held and then the n bytes at once, for a caller that
    // must know now whether they went. Returns how many of the n bytes were
    // written: none when what was held could not all be written first.
    size_t writeNow(int fd, const uint8_t* bytes, size_t n);
    // Writes everything held; false, with the cause in error(), when some
    // stays (then the rest is kept for the next flush).
    bool flush(int fd);
    // Writes everything held and keeps it, for a caller that learns only
    // afterwards how much of it arrived; `done` says how many bytes went.
    // False, with the cause in error(), when not all of them went.
    bool writeHeld(int fd, size_t& done);
    void consume(size_t n);                       // forgets the first n bytes held
    void unput() { if (length_ > 0) --length_; }  // takes the last byte held back
    size_t held() const { return length_; }
    int error() const { return error_; }          // errno of the last failure, 0 after a good write
    std::string cause() const;                    // error() in words
    void drop() { length_ = 0; }                  // forgets what is held (the target is given up)

private:
    bool writeAll(int fd, const uint8_t* bytes, size_t n, size_t& done);

    size_t capacity_;
    std::unique_ptr<uint8_t[]> data_;  // allocated at the first byte held
    size_t length_ = 0;
    int error_ = 0;
};

}  // namespace pc::detail
