#pragma once
// Terminal input to PC key presses: a pure state machine fed with bytes and with
// "time passed" events, so a lone Esc, a split sequence and an unknown one are testable.
// A sequence is consumed whole: a known key acts, anything else is one unknown key. The
// terminal's own replies and strings (OSC, DCS, APC, PM, SOS, device attributes) are
// consumed whole too, and are no keys at all.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/shared/key_buffer.h"

namespace velmorique {

struct CursorReport {
    int row;
    int column;
};

class KeyDecoder {
public:
    explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

    void feed(uint8_t byte);
    // No byte came within the wait: a pending Esc is the Esc key, a partial sequence one
    // unknown key, a partial string nothing.
    void timeout();
    bool pending() const { return state_ != State::ground; }
    // How long after the last byte the pending bytes wait for the next one: a lone Esc
    // briefly, so that the Esc key acts at once; a sequence or string already under way
    // long, so that a slow link's gaps never split it.
    std::chrono::milliseconds wait() const;
    // A cursor-position request went out: the next CSI row;col R is its answer, however
    // late it comes, and never a key (Shift+F3 can look the same).
    void expectCursorReport() { expectReport_ = true; }
    bool expectingCursorReport() const { return expectReport_; }

    bool hasKeys() const { return !keys_.empty(); }
    std::vector<PcKey> takeKeys();
    std::optional<CursorReport> takeCursorReport();

private:
    enum class State : uint8_t {
        ground,
        escape,
        csi,
        linuxFunctionKey,
        mouseReport,
        ss3,
        overlong,
        utf8,
        terminalString,        // OSC, DCS, APC, PM or SOS, up to its terminator
        terminalStringEscape,  // an Esc inside one: ST if a backslash follows
    };

    void feedGround(uint8_t byte);
    void feedEscape(uint8_t byte);
    void feedCsi(uint8_t byte);
    void feedSs3(uint8_t byte);
    void feedUtf8(uint8_t byte);
    void feedTerminalString(uint8_t byte);
    void collect(uint8_t byte);
    void malformed(uint8_t byte);  // ends the sequence as unknown; the byte starts afresh
    void emitCharacter(uint8_t c);
    void emitGlyph(uint8_t c);
    void emitExtended(uint8_t character, uint8_t scanCode);
    void emitUnknown();
    void finishCsi(uint8_t final);
    void finishSs3(uint8_t final);
    bool cursorKey(uint8_t final, int modifier);

    bool utf8_;
    bool expectReport_ = false;
    State state_ = State::ground;
    std::string sequence_;  // the bytes of the escape sequence or UTF-8 sequence under way
    int bytesLeft_ = 0;     // of a mouse report or a UTF-8 sequence
    std::size_t stringLength_ = 0;
    std::vector<PcKey> keys_;
    std::optional<CursorReport> report_;
};

}  // namespace velmorique
