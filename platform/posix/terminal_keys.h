#pragma once
// The terminal as the PC's keyboard. Bytes are read only when the program wants a key, and
// never more than the key buffer has room for, so what it never needs stays in the terminal
// for the next reader, as keys stay in the PC's keyboard buffer. Every key read is shown to
// the keyboard watch first; the keys it passes on wait in the buffer of fifteen. A key the
// watch swallows may be a request (pause) that changes how the watch judges the next one,
// so the keys behind it wait until the check point has taken it, however the bytes came:
// the key typed after a pause request ends the pause, also when both came in one read.
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/keyboard.h"
#include "platform/posix/key_decoder.h"
#include "platform/shared/key_buffer.h"

namespace velmorique {

class Signals;

class TerminalKeys {
public:
    explicit TerminalKeys(bool utf8) : decoder_(utf8) {}

    KeyDecoder& decoder() { return decoder_; }  // to learn the terminal's own key strings

    // Where keys come from; a descriptor opened only for writing fails as its first read would.
    void attach(int fd);
    bool present() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool bytesWaiting() const;                 // typed and not read yet
    bool hungUp() const { return hungUp_; }    // end of file or EIO: the terminal is gone
    int failedWith() const { return error_; }  // the errno of a read that failed otherwise

    void setWatch(KeyWatch* watch) { buffer_.setWatch(watch); }
    void deliverBreak();  // the terminal's interrupt character is the PC's Ctrl+Break
    // Takes the next key the terminal holds, if the buffer has room; a partial sequence
    // whose wait is over is decided. Once the terminal was found to hold nothing, it is asked
    // again only after the program has waited (noteWoken), so that asking whether a key
    // waits costs no system call between two waits.
    void fetch();
    void noteWoken() { mayHoldMore_ = true; }
    // A key the watch swallowed waits for its check point; until then no key is delivered.
    bool held() const { return held_; }
    void checkpointTaken() { held_ = false; }
    bool keyWaiting() const { return buffer_.keyWaiting(); }
    bool full() const { return buffer_.full(); }
    BiosKey takeKey() { return buffer_.take(); }
    void discard();  // the keys typed ahead, read or not
    // Milliseconds until a partial sequence is decided; -1 when none is pending.
    int decodeWaitMs() const;

    // Waits up to wait for the terminal's answer to a cursor-position question, reading no
    // further than the answer; keys typed before it are kept. An answer that comes later
    // is recognised then and is no key.
    std::optional<CursorReport> awaitCursorReport(std::chrono::milliseconds wait, const Signals& signals);
    // At the end: an answer still owed is taken before the deadline, so that it never
    // reaches the next program as typed input.
    void awaitLateCursorReport(std::chrono::steady_clock::time_point deadline);

private:
    std::optional<uint8_t> readByte(int waitMs);
    void readOneKey();
    void noteReadFailure(long got);
    void feed(const uint8_t* bytes, std::size_t count);
    void decidePendingIfDue();
    void deliverDecoded();
    void forgetDecoded();

    int fd_ = -1;
    bool held_ = false;
    bool hungUp_ = false;
    int error_ = 0;
    bool mayHoldMore_ = true;
    KeyDecoder decoder_;
    // Decoded, not yet delivered (behind a held key, or no room): those of decoded_ from
    // firstUndelivered_ on, the vector emptied once all are delivered. A queue that takes
    // nothing from the heap until a key comes, where a deque takes two blocks at every
    // start, with a terminal or without.
    std::vector<PcKey> decoded_;
    std::size_t firstUndelivered_ = 0;
    bool decodedWaiting() const { return firstUndelivered_ < decoded_.size(); }
    std::optional<std::chrono::steady_clock::time_point> lastByteAt_;  // while a sequence is pending
    KeyBuffer buffer_;
};

}  // namespace velmorique
