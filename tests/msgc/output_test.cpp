// Where msgc writes: a message file or a dump that cannot be written is never a
// success, and an output that is no regular file (a pipe, a device) is written
// as it is, never replaced by a file of the same name.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace {

const std::string MSGC = std::string(WB_BIN_DIR) + "/msgc ";
const std::string SOURCE = std::string(WB_SOURCE_DIR) + "/sample/messages.txt";

testsupport::CommandResult msgc(const std::string& words) { return testsupport::runCommand(MSGC + words); }

}  // namespace

TEST(MsgcOutput, APipeIsWrittenAndStaysAPipe) {
    testsupport::TempDir tmp;
    ASSERT_EQ(msgc(SOURCE + " -o " + tmp.file("MSFILE.QX")).status, 0);
    std::string built = tmp.read("MSFILE.QX");
    ASSERT_GT(built.size(), 4264u);
    ASSERT_LT(built.size(), 65536u);   // fits in the pipe: no reader needs to run alongside
    std::string fifo = tmp.file("OUT.QX");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(msgc(SOURCE + " -o " + fifo).status, 0);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    close(fd);
    EXPECT_EQ(got, built);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(MsgcOutput, WhatCannotBeWrittenFails) {
    testsupport::TempDir tmp;
    std::string nowhere = tmp.file("NO/SUCH/M.QX");
    testsupport::CommandResult r = msgc(SOURCE + " -o " + nowhere);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("msgc: cannot write " + nowhere), std::string::npos) << r.out;
    ASSERT_EQ(msgc(SOURCE + " -o " + tmp.file("M.QX")).status, 0);
    EXPECT_EQ(msgc("--dump " + tmp.file("M.QX") + " -o " + nowhere).status, 1);
    if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
    r = msgc("--dump " + tmp.file("M.QX") + " >/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("msgc: stdout could not be written"), std::string::npos) << r.out;
    EXPECT_EQ(msgc("--help >/dev/full").status, 1);
}
