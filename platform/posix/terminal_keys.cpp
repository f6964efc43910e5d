#include "platform/posix/terminal_keys.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/signals.h"
#include "platform/shared/scan_codes.h"

namespace velmorique {

namespace {

constexpr auto escapeTimeout = std::chrono::milliseconds(50);
constexpr std::size_t bytesForWatchAtOnce = 64;  // a flood waits in the terminal, not in memory

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

}  // namespace

bool TerminalKeys::bytesWaiting() const {
    int waiting = 0;
    return present() && ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0;
}

void TerminalKeys::deliverBreak() { deliver({KeyPress{.makeCode = scan::scrollLock, .ctrl = true}, BiosKey{0, 0}}); }

void TerminalKeys::deliverDecoded() {
    for (const PcKey& key : decoder_.takeKeys()) deliver(key);
    decoder_.takeCursorReport();  // a late answer to the request at start: not a key
}

std::optional<uint8_t> TerminalKeys::readByte() {
    if (!present() || hungUp_) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return std::nullopt;
    uint8_t byte = 0;
    const ssize_t got = (p.revents & POLLIN) ? read(fd_, &byte, 1) : 0;
    if (got == 1) return byte;
    hungUp_ = got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK);
    return std::nullopt;
}

void TerminalKeys::feed(uint8_t byte) {
    decoder_.feed(byte);
    escapeSince_ = decoder_.pending() ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;
}

void TerminalKeys::expireEscape() {
    if (!escapeSince_ || std::chrono::steady_clock::now() - *escapeSince_ < escapeTimeout) return;
    decoder_.timeout();
    escapeSince_.reset();
}

void TerminalKeys::fetchKey() {
    keepPassedKeys_ = true;
    expireEscape();
    while (!full() && !decoder_.hasKeys()) {
        const auto byte = readByte();
        if (!byte) break;
        feed(*byte);
    }
    deliverDecoded();
}

void TerminalKeys::fetchForWatch() {
    keepPassedKeys_ = false;
    expireEscape();
    for (std::size_t i = 0; i < bytesForWatchAtOnce; ++i) {
        const auto byte = readByte();
        if (!byte) break;
        feed(*byte);
        deliverDecoded();
    }
    deliverDecoded();
}

void TerminalKeys::discard() {
    buffer_.clear();
    if (present()) tcflush(fd_, TCIFLUSH);  // typed ahead and not read yet: gone too, as on the PC
}

int TerminalKeys::escapeWaitMs() const { return escapeSince_ ? millisecondsUntil(*escapeSince_ + escapeTimeout) : -1; }

std::optional<CursorReport> TerminalKeys::awaitCursorReport(std::chrono::milliseconds wait, const Signals& signals) {
    decoder_.expectCursorReport();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<CursorReport> report;
    while (!report && !full() && !hungUp_ && !signals.terminationPending()) {
        pollfd p{fd_, POLLIN, 0};
        const int left = millisecondsUntil(deadline);
        if (left <= 0) break;
        if (poll(&p, 1, left) <= 0) continue;  // a signal cut the wait short: wait on
        const auto byte = readByte();
        if (!byte) continue;
        feed(*byte);
        report = decoder_.takeCursorReport();
        for (const PcKey& key : decoder_.takeKeys()) deliver(key);  // typed ahead: kept
    }
    return report;
}

}  // namespace velmorique
