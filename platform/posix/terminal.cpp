#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_keys.h"
#include "platform/posix/terminal_settings.h"

namespace velmorique {

namespace {

constexpr auto cursorReportWait = std::chrono::milliseconds(200);
constexpr auto lateAnswerWait = std::chrono::milliseconds(1000);  // after the question

int openOwn(const char* path, int flags) {
    return path ? aboveStandardHandles(open(path, flags | O_NOCTTY | O_CLOEXEC)) : -1;
}

// The terminal device behind fd, opened anew: a file description of the program's own,
// whose non-blocking mode no other process shares.
int openTwin(int fd, int flags) {
    char name[PATH_MAX];
    return ttyname_r(fd, name, sizeof name) == 0 ? openOwn(name, flags) : -1;
}

// The signals of a terminal reach only the processes of its session.
bool controlsTheProcess(int fd) { return tcgetsid(fd) == getsid(0); }

bool sameTerminal(int a, int b) {
    struct stat first {
    }, second{};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

}  // namespace

Terminal::Terminal(bool stdinIsTty, bool stdoutIsTty, WindowSize sizeWhereNoneIsReported, Signals& signals)
    : signals_(signals), sizeWhereNoneIsReported_(sizeWhereNoneIsReported) {
    openDescriptors(stdinIsTty, stdoutIsTty);
    canRaw_ = keyboardFd_ >= 0 && tcgetattr(keyboardFd_, &found_) == 0;
    if (screenFd_ >= 0 && !isatty(screenFd_)) {
        if (ownScreenFd_) close(screenFd_);
        screenFd_ = -1;
        ownScreenFd_ = false;
    }
    if (screenFd_ >= 0) quietFd_ = openTwin(screenFd_, O_WRONLY | O_NONBLOCK);
    answersOnKeyboard_ = screenFd_ >= 0 && keyboardFd_ >= 0 && sameTerminal(screenFd_, keyboardFd_);
}

Terminal::~Terminal() {
    if (quietFd_ >= 0) close(quietFd_);
    if (ownScreenFd_) close(screenFd_);
}

void Terminal::openDescriptors(bool stdinIsTty, bool stdoutIsTty) {
    if (stdoutIsTty) {
        screenFd_ = 1;
    } else if (stdinIsTty) {
        screenFd_ = openOwn("/dev/tty", O_RDWR);
        if (screenFd_ < 0) screenFd_ = openTwin(0, O_WRONLY);  // a terminal that is not the controlling one
        ownScreenFd_ = screenFd_ >= 0;
    }
    if (stdinIsTty) keyboardFd_ = 0;
}

void Terminal::take() {
    if (taken_) return;
    taken_ = true;
    enterRawMode();
}

void Terminal::takeAgain() {
    if (taken_) enterRawMode();
}

bool Terminal::inForeground() const {
    const int fd = keyboardFd_ >= 0 ? keyboardFd_ : screenFd_;
    if (fd < 0) return false;
    // A terminal that is not the controlling one has no foreground to keep and stops no one.
    const pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

void Terminal::enterRawMode() {
    // A run that is to end reads no key any more, and from the background the change would
    // stop it (kill %1 continues the stopped job it terminates).
    if (!canRaw_ || signals_.terminationPending()) return;
    termios raw = found_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    // The interrupt character becomes a signal only where the terminal can send one; on a
    // terminal of another session Ctrl+C reaches the editor as its byte.
    if (controlsTheProcess(keyboardFd_))
        raw.c_lflag |= ISIG;
    else
        raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps the keys typed before the start, and waits for no output to drain. From
    // the background the change stops the program until it is brought forward, and the
    // continue's handler then cuts the call short: it is made again, unless the run is to
    // end.
    int set = 0;
    while ((set = tcsetattr(keyboardFd_, TCSANOW, &raw)) != 0 && errno == EINTR && !signals_.terminationPending()) {}
    rawMode_ = set == 0;
    // What the terminal reports back is what to recognise at the end as this run's own.
    if (rawMode_ && tcgetattr(keyboardFd_, &raw_) != 0) raw_ = raw;
}

void Terminal::leaveRawMode() {
    if (!rawMode_) return;
    rawMode_ = false;
    termios now{};
    if (tcgetattr(keyboardFd_, &now) == 0 && !sameSettings(now, raw_)) return;
    tcsetattr(keyboardFd_, TCSANOW, &found_);
}

WindowSize Terminal::windowSize() const {
    winsize ws{};
    if (screenFd_ < 0 || ioctl(screenFd_, TIOCGWINSZ, &ws) != 0) ws = {};
    // A serial line or a virtual machine's console may report no size at all.
    return {ws.ws_row != 0 ? ws.ws_row : sizeWhereNoneIsReported_.rows,
            ws.ws_col != 0 ? ws.ws_col : sizeWhereNoneIsReported_.columns};
}

std::optional<CursorReport> Terminal::askCursorPosition(std::string_view before, TerminalKeys& keys) {
    if (!answersOnKeyboard_ || !rawMode_ || keys.bytesWaiting()) {
        write(before);
        return std::nullopt;
    }
    write(std::string(before) + "\x1b[6n");
    askedAt_ = std::chrono::steady_clock::now();
    return keys.awaitCursorReport(cursorReportWait, signals_);
}

void Terminal::takeLateAnswer(TerminalKeys& keys) {
    if (askedAt_ && rawMode_) keys.awaitLateCursorReport(*askedAt_ + lateAnswerWait);
}

void Terminal::write(std::string_view bytes) {
    // A screen write cannot fail; the one thing it tells is a terminal that is gone.
    if (bytes.empty() || screenFd_ < 0) return;
    const IoResult written = writeAll({.fd = screenFd_, .quietFd = quietFd_}, bytes, signals_);
    if (written.error == EIO)
        hungUp_ = true;
    else if (written.error != 0 && error_ == 0)
        error_ = written.error;
}

}  // namespace velmorique
