#include "platform/posix/terminal_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/signals.h"
#include "platform/shared/pc_keys.h"

namespace velmorique {

namespace {

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

}  // namespace

void TerminalKeys::attach(int fd) {
    fd_ = fd;
    // A terminal's poll reports its input whatever the descriptor may do, so a descriptor
    // that cannot read would wait for keys forever.
    const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY) error_ = EBADF;
}

bool TerminalKeys::bytesWaiting() const {
    int waiting = 0;
    return decodedWaiting() || (present() && ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0);
}

void TerminalKeys::deliverBreak() { held_ = buffer_.deliver(pcKeys::pressOf(pcKeys::ctrlBreak)) || held_; }

void TerminalKeys::deliverDecoded() {
    for (PcKey& key : decoder_.takeKeys()) decoded_.push_back(key);
    while (!held_ && decodedWaiting() && !full()) held_ = buffer_.deliver(decoded_[firstUndelivered_++]);
    if (!decodedWaiting()) forgetDecoded();
}

void TerminalKeys::forgetDecoded() {
    decoded_.clear();
    firstUndelivered_ = 0;
}

// Only the end of the file (a hang-up) and EIO say that the terminal is gone; any other
// failure is one of the descriptor, which the run reports as a device failure.
void TerminalKeys::noteReadFailure(long got) {
    if (got == 0 || errno == EIO) {
        hungUp_ = true;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        error_ = errno;
    }
}

std::optional<uint8_t> TerminalKeys::readByte(int waitMs) {
    if (!present() || hungUp_ || error_ != 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return std::nullopt;
    uint8_t byte = 0;
    const ssize_t got = read(fd_, &byte, 1);
    if (got == 1) return byte;
    noteReadFailure(got);
    return std::nullopt;
}

// The bytes of one key, no further: what the program never asks for stays in the terminal.
void TerminalKeys::readOneKey() {
    while (!decoder_.hasKeys() && !decodedWaiting()) {
        const auto byte = readByte(0);
        if (!byte) {
            mayHoldMore_ = false;
            return;
        }
        feed(&*byte, 1);
    }
}

void TerminalKeys::feed(const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) decoder_.feed(bytes[i]);
    lastByteAt_ = decoder_.pending() ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;
}

void TerminalKeys::decidePendingIfDue() {
    if (!lastByteAt_ || std::chrono::steady_clock::now() - *lastByteAt_ < decoder_.wait()) return;
    decoder_.timeout();
    lastByteAt_.reset();
}

void TerminalKeys::fetch() {
    decidePendingIfDue();
    if (!held_ && present() && !hungUp_ && error_ == 0 && mayHoldMore_ && !full()) readOneKey();
    deliverDecoded();
    decoder_.takeCursorReport();  // a late answer to the question at start: not a key
}

void TerminalKeys::discard() {
    buffer_.clear();
    forgetDecoded();
    if (present()) tcflush(fd_, TCIFLUSH);  // typed ahead and not read yet: gone too, as on the PC
}

int TerminalKeys::decodeWaitMs() const { return lastByteAt_ ? millisecondsUntil(*lastByteAt_ + decoder_.wait()) : -1; }

std::optional<CursorReport> TerminalKeys::awaitCursorReport(std::chrono::milliseconds wait, const Signals& signals) {
    decoder_.expectCursorReport();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<CursorReport> report;
    while (!report && !full() && !hungUp_ && error_ == 0 && !signals.terminationPending()) {
        const int left = millisecondsUntil(deadline);
        if (left <= 0) break;
        const auto byte = readByte(left);  // a signal may cut the wait short: wait on
        if (!byte) continue;
        feed(&*byte, 1);
        report = decoder_.takeCursorReport();
        deliverDecoded();  // typed ahead: kept
    }
    return report;
}

void TerminalKeys::awaitLateCursorReport(std::chrono::steady_clock::time_point deadline) {
    while (decoder_.expectingCursorReport() && !hungUp_ && error_ == 0) {
        const int left = millisecondsUntil(deadline);
        if (left <= 0) return;
        if (const auto byte = readByte(left)) feed(&*byte, 1);
        decoder_.takeKeys();  // the run is over: nobody takes them any more
    }
}

}  // namespace velmorique
