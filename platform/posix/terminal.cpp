#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/descriptor_io.h"

namespace velmorique {

namespace {
constexpr auto cursorReportWait = std::chrono::milliseconds(200);
}

Terminal::Terminal(bool stdinIsTty, bool stdoutIsTty, RendererOptions options, const Signals& signals)
    : signals_(signals) {
    openDescriptors(stdinIsTty, stdoutIsTty);
    if (screenFd_ < 0 || tcgetattr(screenFd_, &found_) != 0) {
        if (ownScreenFd_) close(screenFd_);
        screenFd_ = -1;
        ownScreenFd_ = false;
        return;
    }
    size_ = querySize();
    renderer_ = std::make_unique<TerminalRenderer>(options, size_.rows, size_.columns);
    enterRawMode();
}

Terminal::~Terminal() {
    if (ownScreenFd_) close(screenFd_);
    if (ownKeyboardFd_) close(keyboardFd_);
}

void Terminal::openDescriptors(bool stdinIsTty, bool stdoutIsTty) {
    if (stdoutIsTty) {
        screenFd_ = 1;
    } else if (stdinIsTty) {
        screenFd_ = aboveStandardHandles(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
        ownScreenFd_ = screenFd_ >= 0;
    }
    if (stdinIsTty) {
        keyboardFd_ = 0;
    } else if (stdoutIsTty) {
        keyboardFd_ = aboveStandardHandles(open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC));
        ownKeyboardFd_ = keyboardFd_ >= 0;
    }
}

void Terminal::enterRawMode() {
    termios raw = found_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps the keys typed before the start.
    rawMode_ = tcsetattr(screenFd_, TCSANOW, &raw) == 0;
    renderer_->start();
}

void Terminal::leaveRawMode() {
    if (rawMode_) tcsetattr(screenFd_, TCSANOW, &found_);
    rawMode_ = false;
}

ScreenSize Terminal::querySize() const {
    winsize ws{};
    if (ioctl(screenFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {25, 80};
    return {static_cast<uint8_t>(std::min<int>(ws.ws_row, 255)), static_cast<uint8_t>(std::min<int>(ws.ws_col, 255))};
}

uint8_t Terminal::startRow(Keyboard& keyboard) {
    if (startRow_ == 0) askCursorPosition(keyboard);
    return startRow_;
}

void Terminal::askCursorPosition(Keyboard& keyboard) {
    startRow_ = size_.rows;  // no reply: column 1 of the last row
    startColumn_ = 1;
    if (keyboardFd_ < 0) return;
    renderer_->raw("\x1b[6n");
    draw();
    if (const auto report = keyboard.awaitCursorReport(cursorReportWait)) {
        startRow_ = static_cast<uint8_t>(std::clamp(report->row, 1, static_cast<int>(size_.rows)));
        startColumn_ = static_cast<uint8_t>(std::clamp(report->column, 1, static_cast<int>(size_.columns)));
    }
}

void Terminal::draw() {
    const std::string bytes = renderer_->take();
    if (!bytes.empty()) writeAll(screenFd_, bytes.data(), bytes.size(), signals_);  // a screen write cannot fail
}

void Terminal::suspend() {
    finish();
    kill(getpid(), SIGSTOP);  // never discarded, unlike a self-raised SIGTSTP
}

void Terminal::takeBack() {
    enterRawMode();
    renderer_->repaint();
}

void Terminal::finish() {
    renderer_->finish();
    draw();
    leaveRawMode();
}

}  // namespace velmorique
