#pragma once
// The terminal as the PC's keyboard. Bytes are read only for a key the program asks for,
// one key at a time, so what it never needs stays in the terminal for the next reader,
// as keys stay in the PC's keyboard buffer. Every key read is shown to the keyboard watch
// first; the keys it passes on wait in a buffer of the PC's fifteen.
#include <chrono>
#include <cstddef>
#include <optional>

#include "platform/keyboard.h"
#include "platform/posix/key_decoder.h"
#include "platform/shared/key_buffer.h"

namespace velmorique {

class Signals;

class TerminalKeys {
public:
    explicit TerminalKeys(bool utf8) : decoder_(utf8) {}

    void attach(int fd) { fd_ = fd; }  // where keys come from
    bool present() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool bytesWaiting() const;               // typed and not read yet
    bool hungUp() const { return hungUp_; }  // end of file, EIO or a hang-up: the terminal is gone

    void setWatch(KeyWatch* watch) { buffer_.setWatch(watch); }
    void deliverBreak();  // the terminal's interrupt character is the PC's Ctrl+Break
    // Reads the bytes of one key, if they are there, while the buffer has room; a lone Esc
    // becomes the Esc key once its time is up.
    void fetchKey();
    // For a terminal that only the watch reads (standard input is redirected): decodes a
    // bounded number of bytes and shows every key to the watch; no one reads the rest.
    void fetchForWatch();
    bool keyWaiting() const { return buffer_.keyWaiting(); }
    bool full() const { return buffer_.full(); }
    BiosKey takeKey() { return buffer_.take(); }
    void discard();  // the keys typed ahead, read or not
    // Milliseconds until a lone Esc counts as the Esc key; -1 when none is pending.
    int escapeWaitMs() const;

    // Waits up to wait for the terminal's answer to a cursor-position request, reading no
    // further than the answer; keys typed before it are kept. An answer that comes later
    // is recognised then and dropped.
    std::optional<CursorReport> awaitCursorReport(std::chrono::milliseconds wait, const Signals& signals);

private:
    std::optional<uint8_t> readByte();  // without waiting
    void feed(uint8_t byte);
    void expireEscape();
    void deliverDecoded();
    void deliver(const PcKey& key) { buffer_.deliver(key, keepPassedKeys_); }

    int fd_ = -1;
    bool hungUp_ = false;
    bool keepPassedKeys_ = true;
    KeyDecoder decoder_;
    std::optional<std::chrono::steady_clock::time_point> escapeSince_;
    KeyBuffer buffer_;
};

}  // namespace velmorique
