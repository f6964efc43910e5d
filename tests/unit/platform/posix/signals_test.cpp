#include "platform/posix/signals.h"

#include <poll.h>

#include <map>
#include <vector>

#include <gtest/gtest.h>

using namespace velmorique;

namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

void noteSignal(int) {}

// The flags a program sets; the C library may add its own to every disposition it installs
// (on Linux the one that says how a handler returns).
constexpr int programFlags =
    SA_NOCLDSTOP | SA_NOCLDWAIT | SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND;

// What a disposition does: its handler, its flags and the signals its mask holds.
struct Disposition {
    void (*handler)(int);
    int flags;
    std::vector<int> masked;
    bool operator==(const Disposition&) const = default;
};

std::map<int, Disposition> everyDisposition() {
    std::map<int, Disposition> all;
    for (int s = 1; s <= SIGRTMAX; ++s) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) != 0) continue;
        Disposition d{now.sa_handler, now.sa_flags & programFlags, {}};
        for (int m = 1; m <= SIGRTMAX; ++m)
            if (sigismember(&now.sa_mask, m) == 1) d.masked.push_back(m);
        all[s] = d;
    }
    return all;
}

void setDisposition(int signal, void (*handler)(int), int flags, int masked) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    if (masked != 0) sigaddset(&action.sa_mask, masked);
    ASSERT_EQ(sigaction(signal, &action, nullptr), 0) << signal;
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

// The dispositions found are kept in two places, those every run catches in place and the
// ones a terminal adds in a list; each must come back exactly as it was found: a handler
// with its flags and mask, a default with flags or a mask, an ignored signal.
TEST(Signals, RestorePutsEveryDispositionBackAsFound) {
    std::map<int, struct sigaction> saved;
    for (int s = 1; s <= SIGRTMAX; ++s)
        if (struct sigaction a{}; sigaction(s, nullptr, &a) == 0) saved[s] = a;
    setDisposition(SIGUSR1, noteSignal, SA_RESTART, SIGUSR2);
    setDisposition(SIGALRM, SIG_DFL, SA_RESTART, 0);
    setDisposition(SIGQUIT, SIG_DFL, 0, SIGINT);
    setDisposition(SIGHUP, SIG_IGN, 0, 0);
    setDisposition(SIGPIPE, noteSignal, 0, 0);
    setDisposition(SIGRTMIN + 2, noteSignal, SA_NODEFER, SIGTERM);
    setDisposition(SIGSEGV, noteSignal, SA_SIGINFO, SIGQUIT);
    const std::map<int, Disposition> found = everyDisposition();
    {
        Attention attention;
        Signals signals(attention);
        signals.watchTerminal(-1, {}, termios{});
        const std::map<int, Disposition> caught = everyDisposition();
        for (const int s : {SIGUSR1, SIGALRM, SIGQUIT, SIGRTMIN + 2, SIGSEGV, SIGWINCH})
            EXPECT_NE(caught.at(s), found.at(s)) << "signal " << s << " not caught";
        EXPECT_EQ(caught.at(SIGHUP).handler, SIG_IGN);  // found ignored, left so
        EXPECT_EQ(caught.at(SIGPIPE).handler, SIG_IGN);
        signals.restore();
    }
    const std::map<int, Disposition> after = everyDisposition();
    for (const auto& [signal, action] : saved) sigaction(signal, &action, nullptr);
    ASSERT_EQ(after.size(), found.size());
    for (const auto& [signal, disposition] : found) EXPECT_EQ(after.at(signal), disposition) << "signal " << signal;
}
