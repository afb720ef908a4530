// Reading host files through the stand-in's DOS: small reads come from a
// large read-ahead of the handle, with the bytes and results of reading the
// host file piece by piece, across the read-ahead's end, after seeks, after
// writes through the same or another handle, and at the end of the file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "pc/dos/dos.h"
#include "pc/testmachine.h"
#include "pctest.h"

using namespace pc::dos;

namespace {

constexpr uint32_t FILE_SIZE = 200000;   // three read-aheads and a part

// The test file's bytes: no run repeats within a read-ahead, so a byte
// from a wrong place shows.
std::string pattern(uint32_t size) {
    std::string s(size, 0);
    for (uint32_t i = 0; i < size; ++i) s[i] = char(i * 7 + i / 251);
    return s;
}

// Read calls this process has made of the host so far.
long hostReads() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    return -1;
}

struct Ctx {
    std::string name;    // the file's host path
    std::string bytes;   // what the program should read: the file as it stands

    std::string read(uint16_t h, uint32_t n, uint32_t expectCount) {
        std::string out(n, '\0');
        CountResult r = pc::dos::read(h, out.data(), n);
        EXPECT_EQ(r.err, OK);
        EXPECT_EQ(r.count, expectCount) << "read of " << n;
        out.resize(r.count);
        return out;
    }
    // Reads n bytes and checks them against the file from `at`.
    void readAt(uint16_t h, uint32_t at, uint32_t n) {
        uint32_t expect = at >= bytes.size() ? 0 : std::min<uint32_t>(n, uint32_t(bytes.size()) - at);
        EXPECT_EQ(read(h, n, expect), bytes.substr(std::min<size_t>(at, bytes.size()), expect))
            << "read of " << n << " at " << at;
    }
    void seekTo(uint16_t h, int32_t offset, uint8_t origin, uint32_t expect) {
        CountResult r = pc::dos::seek(h, offset, origin);
        EXPECT_EQ(r.err, OK);
        EXPECT_EQ(r.count, expect);
    }
    void write(uint16_t h, uint32_t at, const std::string& text) {
        EXPECT_EQ(pc::dos::write(h, text.data(), uint32_t(text.size())).count, text.size());
        if (bytes.size() < at + text.size()) bytes.resize(at + text.size());
        bytes.replace(at, text.size(), text);
    }
    uint16_t open(uint8_t mode) {
        HandleResult h = pc::dos::open(name, mode);
        EXPECT_EQ(h.err, OK);
        return h.handle;
    }
};

struct Case {
    const char* what;
    std::function<void(Ctx&)> run;
    long hostReads;   // read calls of the host it takes
};

}  // namespace

TEST(ReadAhead, SmallReadsComeFromLargeHostReadsWithTheSameBytes) {
    const Case cases[] = {
        {"1000-byte reads to the end, across every read-ahead's end",
         [](Ctx& c) {
             uint16_t h = c.open(OPEN_READ);
             for (uint32_t at = 0; at <= FILE_SIZE; at += 1000) c.readAt(h, at, 1000);
             c.readAt(h, FILE_SIZE, 1000);   // still the end
         },
         6},   // four read-aheads, and the end twice
        {"a read larger than the read-ahead goes straight to the caller",
         [](Ctx& c) {
             uint16_t h = c.open(OPEN_READ);
             c.readAt(h, 0, 10);
             c.readAt(h, 10, 150000);
             c.readAt(h, 150010, 60000);   // a short read at the end of the file
         },
         3},
        {"seeks back into what was read ahead, and out of it",
         [](Ctx& c) {
             uint16_t h = c.open(OPEN_READ);
             for (uint32_t at = 0; at < 5000; at += 500) c.readAt(h, at, 500);
             c.seekTo(h, 10, SEEK_FROM_START, 10);
             c.readAt(h, 10, 5);
             c.seekTo(h, -3, SEEK_FROM_CURRENT, 12);
             c.readAt(h, 12, 2);
             c.seekTo(h, 0, SEEK_FROM_CURRENT, 14);
             c.seekTo(h, 150000, SEEK_FROM_START, 150000);   // outside
             c.readAt(h, 150000, 4);
             c.seekTo(h, -100, SEEK_FROM_END, FILE_SIZE - 100);
             c.readAt(h, FILE_SIZE - 100, 500);
             c.seekTo(h, 300000, SEEK_FROM_START, 300000);   // past the end
             c.readAt(h, 300000, 500);
             c.seekTo(h, 20, SEEK_FROM_START, 20);
             c.readAt(h, 20, 3);
         },
         5},
        {"a write through the reading handle goes where the program stands",
         [](Ctx& c) {
             uint16_t h = c.open(OPEN_READWRITE);
             for (uint32_t at = 0; at < 2000; at += 500) c.readAt(h, at, 500);
             c.write(h, 2000, "XYZ");
             c.readAt(h, 2003, 500);
             c.seekTo(h, 1998, SEEK_FROM_START, 1998);
             c.readAt(h, 1998, 6);
             c.seekTo(h, 0, SEEK_FROM_END, FILE_SIZE);
             c.write(h, FILE_SIZE, "END");
             c.seekTo(h, FILE_SIZE - 2, SEEK_FROM_START, FILE_SIZE - 2);
             c.readAt(h, FILE_SIZE - 2, 500);
         },
         4},
        {"a write through another handle is read where it stands",
         [](Ctx& c) {
             uint16_t a = c.open(OPEN_READ);
             for (uint32_t at = 0; at < 5000; at += 500) c.readAt(a, at, 500);
             uint16_t b = c.open(OPEN_WRITE);
             c.seekTo(b, 3000, SEEK_FROM_START, 3000);
             c.write(b, 3000, "ab");
             c.seekTo(b, 0, SEEK_FROM_END, FILE_SIZE);
             c.write(b, FILE_SIZE, "grown");
             EXPECT_EQ(pc::dos::close(b), OK);   // the bytes reach the host here
             c.seekTo(a, 2999, SEEK_FROM_START, 2999);
             c.readAt(a, 2999, 4);
             c.seekTo(a, FILE_SIZE - 1, SEEK_FROM_START, FILE_SIZE - 1);
             c.readAt(a, FILE_SIZE - 1, 500);
         },
         3},
        {"the end of the file read again after another handle added to it",
         [](Ctx& c) {
             uint16_t a = c.open(OPEN_READ);
             c.seekTo(a, FILE_SIZE - 600, SEEK_FROM_START, FILE_SIZE - 600);
             for (uint32_t at = FILE_SIZE - 600; at < FILE_SIZE + 500; at += 500) c.readAt(a, at, 500);
             uint16_t b = c.open(OPEN_WRITE);
             c.seekTo(b, 0, SEEK_FROM_END, FILE_SIZE);
             c.write(b, FILE_SIZE, "more");
             // Held by the writing handle: not yet in the file.
             c.bytes.resize(FILE_SIZE);
             c.readAt(a, FILE_SIZE, 500);
             EXPECT_EQ(pc::dos::close(b), OK);
             c.bytes += "more";
             c.readAt(a, FILE_SIZE, 500);
             c.readAt(a, FILE_SIZE + 4, 500);
         },
         6},   // one read-ahead, and the end four times
        {"a file made anew under a reading handle",
         [](Ctx& c) {
             uint16_t a = c.open(OPEN_READ);
             for (uint32_t at = 0; at < 1000; at += 100) c.readAt(a, at, 100);
             HandleResult n = pc::dos::create(c.name);
             ASSERT_EQ(n.err, OK);
             c.bytes.clear();
             c.write(n.handle, 0, std::string(2000, 'n'));
             EXPECT_EQ(pc::dos::close(n.handle), OK);
             c.readAt(a, 1000, 600);
             c.readAt(a, 1600, 600);
         },
         3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pctest::TempDir t;
        t.write("data.bin", pattern(FILE_SIZE));
        pc::TestMachine m;
        Ctx c{t.file("data.bin"), pattern(FILE_SIZE)};
        const long before = hostReads();
        const long overhead = hostReads() - before;   // the count's own reads
        const long start = hostReads();
        k.run(c);
        EXPECT_EQ(hostReads() - start - overhead, k.hostReads);
    }
}
