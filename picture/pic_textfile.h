// Buffered text-file reader of the picture program over DOS handles: lines up
// to a limit, carriage returns dropped, Ctrl-Z ends the file, and the raw byte
// position of the next unread byte, so that a reader can return to a line.
#pragma once
#include <cstdint>
#include <string>

class PicTextFile {
public:
    PicTextFile() = default;
    ~PicTextFile() = default;   // files are closed by their readers (DOS closes the rest at exit)
    PicTextFile(const PicTextFile&) = delete;
    PicTextFile& operator=(const PicTextFile&) = delete;

    bool open(const std::string& name);   // for reading; false when it does not open
    void close();
    bool isOpen() const { return open_; }

    // Reads the next line, up to and including its line feed, at most `limit`
    // characters (carriage returns are dropped and not counted), into `line`
    // (room for limit + 1), zero-terminated and zero-filled to limit + 1.
    // Returns the number of characters, or -1 when nothing is left.
    int32_t readLine(char* line, int32_t limit);

    // Raw position of the next unread byte (false beyond the 32-bit positions of
    // DOS), and the return to such a position.
    bool tell(uint32_t& pos) const;
    bool seek(uint32_t pos);

private:
    bool refill();   // the next piece of the file; false at its end
    // Takes the buffered bytes into line[n..limit) up to the line feed or a
    // Ctrl-Z; true when the line is complete.
    bool takeBuffered(char* line, int32_t& n, int32_t limit, bool& any);

    uint16_t handle_ = 0;
    bool open_ = false;
    bool ended_ = false;
    uint8_t buf_[512] = {};
    uint64_t bufStart_ = 0;    // file position of buf_[0]
    uint32_t len_ = 0, idx_ = 0;
};
