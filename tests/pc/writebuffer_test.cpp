// The write-behind buffer on a target that is set not to block: it is
// waited for when full, never failed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "pc/writebuffer.h"

TEST(WriteBuffer, ATargetThatDoesNotBlockIsWaitedForWhenFull) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    const std::string bytes(300000, 'w');   // more than a pipe holds
    std::string got;
    std::thread reader([&] {
        usleep(100000);   // the writer finds the pipe full first
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    });
    pc::detail::WriteBuffer b(4096);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t taken = 0;
    for (size_t at = 0; at < bytes.size(); at += 1000) taken += b.put(fds[1], p + at, 1000);
    EXPECT_TRUE(b.flush(fds[1]));
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(taken, bytes.size());
    EXPECT_EQ(b.error(), 0);
    EXPECT_TRUE(got == bytes) << got.size();
}
