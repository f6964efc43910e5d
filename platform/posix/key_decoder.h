#pragma once
// Terminal input to PC key presses: a pure state machine fed with bytes and with
// "time passed" events, so a lone Esc, a split sequence and an unknown one are testable.
// A sequence is consumed whole: a known key acts, anything else is one unknown key. The
// terminal's own replies and strings (OSC, DCS, APC, PM, SOS, device attributes) are
// consumed whole too, and are no keys at all.
//
// Known are the forms of the common terminals, in both cursor-key and keypad modes:
//   xterm      CSI A..D, H, F / SS3 A..D, H, F; CSI n ~; SS3 P..S; modifiers as CSI 1;m X,
//              CSI n;m ~ and (old) SS3 m X; the keypad's SS3 p..y, M, j..o, X
//   xterm's modifyOtherKeys 1 and 2, and the CSI u form (fixterms, kitty, foot, tmux's
//              extended keys): CSI 27;m;code ~ and CSI code;m u, a character with modifiers
//   rxvt       CSI 7~, 8~ (Home, End), CSI 11~..14~ (F1 to F4), CSI n^ (Ctrl), CSI n$
//              (Shift), CSI n@ (Ctrl+Shift), SS3 a..d (Ctrl with the arrows), CSI a..d (Shift)
//   st         with the keypad in normal mode: CSI 4h (Insert), CSI P (Delete), CSI J
//              (Ctrl+End), the other CSI K/J/L/4l forms of modified keys
//   Linux      CSI [A..E (F1 to F5), CSI 1~, 4~
//   screen and tmux: CSI 1~, 4~ and xterm's forms
// and, ahead of all of these, the key strings of the terminal's terminfo entry (learn).
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/key_buffer.h"
#include "platform/shared/pc_keys.h"

namespace velmorique {

struct CursorReport {
    int row;
    int column;
};

class KeyDecoder {
public:
    explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

    // A key string of the terminal's own, by its terminfo capability name (kdch1, kLFT5...);
    // a capability that names no PC key, or a string that is no escape sequence, is left out.
    void learn(std::string_view capability, std::string_view bytes);
    // The terminal's interrupt character, where it raises the interrupt signal: a key that a
    // terminal reports as a sequence (CSI 27;5;99~ is Ctrl+C) and that would have been this
    // character is the break key the signal gives.
    void setInterruptCharacter(std::optional<uint8_t> character) { interrupt_ = character; }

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
    void emitKey(pcKeys::Key key, int modifiers);  // a key of the PC's table
    void emitUnknown();
    void emitBreak();
    void emitControl(uint8_t c);
    bool emitLearned();
    void finishCsi(uint8_t final);
    void finishSs3(uint8_t final);
    bool letterKey(uint8_t final, int modifiers);
    void numberedKey(int number, int modifiers);
    void characterKey(long code, int modifiers);
    void characterWithCtrl(long code);

    bool utf8_;
    std::optional<uint8_t> interrupt_;
    std::map<std::string, PcKey, std::less<>> learned_;
    bool expectReport_ = false;
    State state_ = State::ground;
    std::string sequence_;  // the bytes of the escape sequence or UTF-8 sequence under way
    int bytesLeft_ = 0;     // of a mouse report or a UTF-8 sequence
    std::size_t stringLength_ = 0;
    std::vector<PcKey> keys_;
    std::optional<CursorReport> report_;
};

}  // namespace velmorique
