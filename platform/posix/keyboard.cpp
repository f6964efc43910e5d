/*
 * Bytes read from the terminal feed one decoder, and the finished keys end in one queue that
 * takeKey empties from the front. No timer runs here: a pending Esc becomes a key only when
 * readAvailable is called again, so escapeWaitMs tells the caller how long it may sleep first.
 * awaitCursorReport reads the same descriptor through the same decoder.
 */
#include "platform/posix/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace velmorique {

namespace {

constexpr auto escapeTimeout = std::chrono::milliseconds(50);

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped at 0 because poll takes a negative timeout as a wait without end.
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

}  // namespace

void Keyboard::deliverBreak() { deliver({KeyPress{.makeCode = makeCode::scrollLock, .ctrl = true}, BiosKey{0, 0}}); }

void Keyboard::deliver(const DecodedKey& key) {
    // A key the watch claims never reaches the queue; one without a BIOS code is seen by the watch
    // alone.
    if (watch_ && watch_->onKeyPress(key.press)) return;
    if (key.bios) keys_.push_back(*key.bios);
}

void Keyboard::readAvailable() {
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        uint8_t bytes[256];
        const ssize_t got = read(fd_, bytes, sizeof bytes);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) decoder_.feed(bytes[i]);
        // Each read restarts the clock: Esc at 0 ms and a partial continuation at 30 ms move the
        // expiry to 80 ms.
        escapeSince_ = decoder_.pending() ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;
    }
    // Tested after the drain, so bytes already waiting can still complete the sequence.
    if (escapeSince_ && std::chrono::steady_clock::now() - *escapeSince_ >= escapeTimeout) {
        decoder_.timeout();
        escapeSince_.reset();
    }
    for (const DecodedKey& key : decoder_.takeKeys()) deliver(key);
}

BiosKey Keyboard::takeKey() {
    // Needs keyWaiting() first: front() on an empty deque is undefined.
    const BiosKey key = keys_.front();
    keys_.pop_front();
    return key;
}

int Keyboard::escapeWaitMs() const { return escapeSince_ ? millisecondsUntil(*escapeSince_ + escapeTimeout) : -1; }

std::optional<CursorReport> Keyboard::awaitCursorReport(std::chrono::milliseconds wait) {
    decoder_.expectCursorReport(true);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<CursorReport> report;
    while (!report) {
        pollfd p{fd_, POLLIN, 0};
        // Recomputed each round, so steady typing cannot stretch the wait.
        const int left = millisecondsUntil(deadline);
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        uint8_t bytes[64];
        const ssize_t got = read(fd_, bytes, sizeof bytes);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) decoder_.feed(bytes[i]);
        report = decoder_.takeCursorReport();
    }
    decoder_.expectCursorReport(false);
    for (const DecodedKey& key : decoder_.takeKeys()) keys_.push_back(*key.bios);  // typed ahead: kept
    return report;
}

}  // namespace velmorique
