#pragma once
// The terminal as the PC's keyboard: bytes read from the terminal, decoded into key
// presses, shown to the keyboard watch first, and the keys it passes on kept for the program.
#include <chrono>
#include <deque>
#include <optional>

#include "platform/platform.h"
#include "platform/posix/key_decoder.h"

namespace velmorique {

class Keyboard {
public:
    explicit Keyboard(bool utf8) : decoder_(utf8) {}

    void attach(int fd) { fd_ = fd; }  // where keys come from
    bool present() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    void setWatch(KeyWatch* watch) { watch_ = watch; }
    void deliverBreak();  // the terminal's interrupt character is the PC's Ctrl+Break
    // Decodes what the terminal has sent, without waiting, and delivers the keys.
    void readAvailable();
    bool keyWaiting() const { return !keys_.empty(); }
    BiosKey takeKey();
    void discard() { keys_.clear(); }
    // Milliseconds until a lone Esc counts as the Esc key; -1 when none is pending.
    int escapeWaitMs() const;

    // Waits up to wait for the terminal's answer to a cursor-position request; keys typed
    // before the answer are kept.
    std::optional<CursorReport> awaitCursorReport(std::chrono::milliseconds wait);

private:
    void deliver(const DecodedKey& key);

    int fd_ = -1;
    KeyDecoder decoder_;
    std::optional<std::chrono::steady_clock::time_point> escapeSince_;
    std::deque<BiosKey> keys_;
    KeyWatch* watch_ = nullptr;
};

}  // namespace velmorique
