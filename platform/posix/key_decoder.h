#pragma once
// Terminal input to PC key presses: a pure state machine fed with bytes and with
// "time passed" events, so a lone Esc, a split sequence and an unknown one are testable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace velmorique {

struct DecodedKey {
    KeyPress press;
    std::optional<BiosKey> bios;  // what reaches the key buffer when the watch passes it on
    bool operator==(const DecodedKey&) const = default;
};

struct CursorReport {
    int row;
    int column;
};

class KeyDecoder {
public:
    explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

    void feed(uint8_t byte);
    // No byte came within the Esc timeout: a pending Esc is the Esc key, a partial
    // sequence is dropped.
    void timeout();
    bool pending() const { return !sequence_.empty(); }
    // While a cursor-position report is awaited, CSI row;col R is taken as the report.
    void expectCursorReport(bool on) { expectReport_ = on; }

    std::vector<DecodedKey> takeKeys();
    std::optional<CursorReport> takeCursorReport();

private:
    void emitCharacter(uint8_t c);
    void emitGlyph(uint8_t c);
    void emitExtended(uint8_t character, uint8_t scanCode);
    void emitUnknown();
    void finishCsi(uint8_t final);
    void finishSs3(uint8_t final);
    void feedUtf8(uint8_t byte);
    bool cursorKey(uint8_t final, int modifier);

    bool utf8_;
    bool expectReport_ = false;
    std::string sequence_;  // an escape sequence under way, from its ESC
    std::string utf8Bytes_;
    int utf8Needed_ = 0;
    std::vector<DecodedKey> keys_;
    std::optional<CursorReport> report_;
};

}  // namespace velmorique
