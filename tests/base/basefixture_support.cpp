// Helpers of the base units' tests: the screen as text and attributes, a
// temporary directory with files, and the message file's record layout.
#include "basefixture.h"

#include "pc/bios/video.h"

namespace basefixture {

// Reads and paints the emulated text screen cell by cell, builds message file images in memory,
// and launches built programs through a shell command. An image starts with its zeroed index
// block; add appends behind that block and returns the record number, which setEntry can then
// store in the index.
std::string screenText(int row, int column, int count) {
    std::string s;
    for (int c = column; c < column + count; ++c) s += char(pc::video::cellAt(row, c).ch);
    return s;
}

uint8_t attrAt(int row, int column) { return pc::video::cellAt(row, column).attr; }

// Leaves the cursor on the last cell. The attributes run from 1 to 254, so 0 and 255 do not occur
// in the pattern.
void fillScreen() {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            pc::video::setCursor(uint8_t(r), uint8_t(c));
            pc::video::writeCell(uint8_t('A' + (r + c) % 26), uint8_t(1 + (r * 80 + c) % 254));
        }
}

namespace {
void put16(std::vector<uint8_t>& r, size_t at, int v) {
    r[at] = uint8_t(v & 0xFF);
    r[at + 1] = uint8_t((v >> 8) & 0xFF);
}
}  // namespace

int MessageFile::add(const std::vector<uint8_t>& record) {
    std::vector<uint8_t> r = record;
    // Shorter records are padded with zeros and longer ones cut, so that numbers stay multiples of
    // 52 bytes; the first record added is number 83.
    r.resize(52, 0);
    bytes.insert(bytes.end(), r.begin(), r.end());
    return int(bytes.size() / 52);
}

void MessageFile::setEntry(int message, int first, int last) {
    // Messages count from 1, eleven to an index record: message 12 gives record 1, slot 0, so its
    // numbers go to bytes 54 and 56.
    size_t rec = size_t((message - 1) / 11), k = size_t((message - 1) % 11);
    put16(bytes, rec * 52 + 2 + 4 * k, first);
    put16(bytes, rec * 52 + 4 + 4 * k, last);
}

std::vector<uint8_t> MessageFile::screen(const std::vector<Command>& cmds, int count) {
    std::vector<uint8_t> r(52, 0);
    // A count given by the caller may differ from the commands stored, of which at most four fit
    // into 52 bytes.
    r[2] = uint8_t(count < 0 ? int(cmds.size()) : count);
    for (size_t k = 0; k < cmds.size() && k < 4; ++k) {
        size_t at = 4 + 12 * k;
        r[at] = uint8_t(cmds[k].code);
        put16(r, at + 2, cmds[k].p1);
        put16(r, at + 4, cmds[k].p2);
        put16(r, at + 6, cmds[k].p3);
        put16(r, at + 8, cmds[k].p4);
        put16(r, at + 10, cmds[k].colour);
    }
    return r;
}

std::vector<uint8_t> MessageFile::text(int row, int column, int colour, const std::string& t,
                                       int length) {
    std::vector<uint8_t> r(52, 0);
    r[0] = 1;
    put16(r, 2, row);
    put16(r, 4, column);
    put16(r, 6, colour);
    r[8] = uint8_t(length < 0 ? int(t.size()) : length);
    for (size_t k = 0; k < t.size() && k < 40; ++k) r[9 + k] = uint8_t(t[k]);
    return r;
}

std::string driveOption(const std::string& dir) { return "--drive=" + DRIVE + dir; }

RunResult runProgram(const std::string& program, const std::string& args) {
    testsupport::CommandOptions options;
    options.mergeStderr = false;
    return testsupport::runCommand(std::string(WB_BIN_DIR) + "/" + program + " " + args, options);
}

}  // namespace basefixture
