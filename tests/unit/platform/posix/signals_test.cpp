#include "platform/posix/signals.h"

#include <poll.h>

#include <gtest/gtest.h>

using namespace velmorique;

namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

}  // namespace

// The pipe a key wait polls is made at the first wait, not at the start: an interrupt
// that came before it must still cut that wait short, and one taken must not.
TEST(Signals, AnInterruptBeforeTheFirstWaitStillWakesIt) {
    Attention attention;
    Signals signals(attention);
    raise(SIGINT);
    const int fd = signals.wakeFd();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(readable(fd));
    EXPECT_TRUE(signals.takeArrival());
    EXPECT_FALSE(readable(fd));
    EXPECT_TRUE(signals.takeInterrupt());
    EXPECT_FALSE(signals.takeInterrupt());

    raise(SIGINT);  // once the pipe is there, the handler writes to it itself
    EXPECT_EQ(signals.wakeFd(), fd);
    EXPECT_TRUE(readable(fd));
    EXPECT_TRUE(signals.takeArrival());
    EXPECT_FALSE(readable(fd));
    EXPECT_TRUE(signals.takeInterrupt());
    signals.restore();
}
