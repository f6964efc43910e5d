#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/terminal_keys.h"

namespace velmorique {

namespace {

constexpr auto cursorReportWait = std::chrono::milliseconds(200);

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

}  // namespace

Terminal::Terminal(bool stdinIsTty, bool stdoutIsTty, Signals& signals) : signals_(signals) {
    openDescriptors(stdinIsTty, stdoutIsTty);
    canRaw_ = keyboardFd_ >= 0 && tcgetattr(keyboardFd_, &found_) == 0;
    enterRawMode();
    if (screenFd_ >= 0 && !isatty(screenFd_)) {
        if (ownScreenFd_) close(screenFd_);
        screenFd_ = -1;
        ownScreenFd_ = false;
    }
    if (screenFd_ >= 0) quietFd_ = openTwin(screenFd_, O_WRONLY | O_NONBLOCK);
}

Terminal::~Terminal() {
    if (quietFd_ >= 0) close(quietFd_);
    if (ownScreenFd_) close(screenFd_);
    if (ownKeyboardFd_) close(keyboardFd_);
}

void Terminal::openDescriptors(bool stdinIsTty, bool stdoutIsTty) {
    if (stdoutIsTty) {
        screenFd_ = 1;
    } else if (stdinIsTty) {
        screenFd_ = openOwn("/dev/tty", O_RDWR);
        if (screenFd_ < 0) screenFd_ = openTwin(0, O_WRONLY);  // a terminal that is not the controlling one
        ownScreenFd_ = screenFd_ >= 0;
    }
    if (stdinIsTty) {
        keyboardFd_ = 0;
    } else if (stdoutIsTty) {
        keyboardFd_ = openOwn("/dev/tty", O_RDONLY);
        ownKeyboardFd_ = keyboardFd_ >= 0;
    }
}

void Terminal::enterRawMode() {
    if (!canRaw_) return;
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
    // TCSANOW keeps the keys typed before the start, and waits for no output to drain.
    rawMode_ = tcsetattr(keyboardFd_, TCSANOW, &raw) == 0;
}

void Terminal::leaveRawMode() {
    if (rawMode_) tcsetattr(keyboardFd_, TCSANOW, &found_);
    rawMode_ = false;
}

WindowSize Terminal::windowSize() const {
    winsize ws{};
    if (screenFd_ < 0 || ioctl(screenFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {25, 80};
    return {ws.ws_row, ws.ws_col};
}

std::optional<CursorReport> Terminal::askCursorPosition(std::string_view before, TerminalKeys& keys) {
    if (!keys.present() || keys.bytesWaiting()) {
        write(before);
        return std::nullopt;
    }
    write(std::string(before) + "\x1b[6n");
    return keys.awaitCursorReport(cursorReportWait, signals_);
}

void Terminal::write(std::string_view bytes) {
    // A screen write cannot fail; the one thing it tells is a terminal that is gone.
    if (bytes.empty() || screenFd_ < 0) return;
    const IoResult written = writeAll({.fd = screenFd_, .quietFd = quietFd_}, bytes, signals_);
    hungUp_ = hungUp_ || written.error == EIO;
}

}  // namespace velmorique
