#include "platform/posix/key_decoder.h"

#include <array>
#include <charconv>

#include "platform/shared/cp437.h"
#include "platform/shared/scan_codes.h"

namespace velmorique {

namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint8_t extendedPrefix = 0xE0;
constexpr uint8_t unknownScanCode = 0xFF;  // in no key table: the editor beeps

struct TildeKey {
    int number;
    uint8_t character;
    uint8_t scanCode;
};

// CSI n ~ keys (xterm, tmux, rxvt forms).
constexpr std::array<TildeKey, 16> tildeKeys{{
    {1, extendedPrefix, 0x47}, {2, extendedPrefix, 0x52}, {3, extendedPrefix, 0x53}, {4, extendedPrefix, 0x4F},
    {5, extendedPrefix, 0x49}, {6, extendedPrefix, 0x51}, {7, extendedPrefix, 0x47}, {8, extendedPrefix, 0x4F},
    {15, 0, 0x3F}, {17, 0, 0x40}, {18, 0, 0x41}, {19, 0, 0x42},
    {20, 0, 0x43}, {21, 0, 0x44}, {23, 0, 0x85}, {24, 0, 0x86},
}};

std::vector<int> parameters(std::string_view body) {
    std::vector<int> values;
    std::size_t start = 0;
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find(';', start), body.size());
        int value = 0;
        std::from_chars(body.data() + start, body.data() + end, value);
        values.push_back(value);
        start = end + 1;
    }
    return values;
}

}  // namespace

void KeyDecoder::emitCharacter(uint8_t c) {
    KeyPress press{.makeCode = scanCodeOf(c)};
    std::optional<BiosKey> bios = BiosKey{c, scanCodeOf(c)};
    if (c == 0x7F || c == 0x08) {
        bios = BiosKey{0x08, 0x0E};
        press.makeCode = 0x0E;
    } else if (c == 0x13) {  // Ctrl+S is the pause key
        press = KeyPress{.makeCode = makeCode::numLock, .ctrl = true};
        bios.reset();
    } else if (c == 0x10) {  // Ctrl+P is Ctrl+PrtSc, which the BIOS also delivers as key 72h
        press = KeyPress{.makeCode = makeCode::printScreen, .ctrl = true};
        bios = BiosKey{0, 0x72};
    } else if (c < 0x20 && c != 0x09 && c != 0x0D && c != esc) {
        press.ctrl = true;
    }
    keys_.push_back({press, bios});
}

void KeyDecoder::emitGlyph(uint8_t c) { keys_.push_back({KeyPress{.makeCode = scanCodeOf(c)}, BiosKey{c, scanCodeOf(c)}}); }

void KeyDecoder::emitExtended(uint8_t character, uint8_t scanCode) {
    keys_.push_back({KeyPress{.makeCode = scanCode}, BiosKey{character, scanCode}});
}

void KeyDecoder::emitUnknown() { emitExtended(0, unknownScanCode); }

bool KeyDecoder::cursorKey(uint8_t final, int modifier) {
    struct Key {
        uint8_t final, plain, withCtrl;
    };
    static constexpr std::array<Key, 6> keys{{
        {'A', 0x48, 0}, {'B', 0x50, 0}, {'C', 0x4D, 0x74}, {'D', 0x4B, 0x73}, {'H', 0x47, 0x77}, {'F', 0x4F, 0x75},
    }};
    for (const Key& k : keys) {
        if (k.final != final) continue;
        if (modifier <= 1) emitExtended(extendedPrefix, k.plain);
        else if (modifier == 5 && k.withCtrl != 0) emitExtended(0, k.withCtrl);
        else emitUnknown();
        return true;
    }
    return false;
}

void KeyDecoder::finishCsi(uint8_t final) {
    const std::string body = sequence_.substr(2, sequence_.size() - 3);
    const std::vector<int> params = parameters(body);
    const int first = params[0];
    const int modifier = params.size() > 1 ? params[1] : 1;
    if (final == 'R' && expectReport_ && params.size() == 2) {
        report_ = CursorReport{params[0], params[1]};
        expectReport_ = false;
        return;
    }
    if (cursorKey(final, modifier)) return;
    if (final == '~') {
        if (first == 6 && modifier == 5) return emitExtended(0, 0x76);  // Ctrl+PgDn
        for (const TildeKey& k : tildeKeys)
            if (k.number == first && modifier <= 1) return emitExtended(k.character, k.scanCode);
    }
    if (final >= 'P' && final <= 'S' && modifier <= 1) return emitExtended(0, static_cast<uint8_t>(0x3B + final - 'P'));
    emitUnknown();  // Shift+Tab, modified keys, anything else
}

void KeyDecoder::finishSs3(uint8_t final) {
    if (cursorKey(final, 1)) return;
    if (final >= 'P' && final <= 'S') return emitExtended(0, static_cast<uint8_t>(0x3B + final - 'P'));
    emitUnknown();
}

void KeyDecoder::feedUtf8(uint8_t byte) {
    if (utf8Needed_ > 0) {
        if ((byte & 0xC0) != 0x80) {
            utf8Needed_ = 0;
            emitUnknown();
            return feed(byte);
        }
        utf8Bytes_.push_back(static_cast<char>(byte));
        if (--utf8Needed_ > 0) return;
        const std::string mapped = cp437::fromUtf8(utf8Bytes_);
        // A glyph typed is its byte as a character, never a terminal control (U+2302 is 7Fh, not Backspace).
        if (mapped.size() == 1 && mapped[0] != '?') emitGlyph(static_cast<uint8_t>(mapped[0]));
        else emitUnknown();  // no code page 437 byte: dropped with a beep
        return;
    }
    const int extra = (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : (byte >> 3) == 30 ? 3 : 0;
    if (extra == 0) return emitUnknown();
    utf8Bytes_.assign(1, static_cast<char>(byte));
    utf8Needed_ = extra;
}

void KeyDecoder::feed(uint8_t byte) {
    if (!sequence_.empty()) {
        sequence_.push_back(static_cast<char>(byte));
        const auto introducer = static_cast<uint8_t>(sequence_[1]);
        if (sequence_.size() == 2) {
            if (byte == '[' || byte == 'O') return;
            sequence_.clear();
            return emitUnknown();  // Alt+key
        }
        if (introducer == 'O') {
            sequence_.clear();
            return finishSs3(byte);
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            finishCsi(byte);
            sequence_.clear();
            return;
        }
        if (sequence_.size() > 32) {  // no such key: drop it
            sequence_.clear();
            emitUnknown();
        }
        return;
    }
    if (utf8Needed_ > 0) return feedUtf8(byte);
    if (byte == esc) {
        sequence_.assign(1, static_cast<char>(byte));
        return;
    }
    if (byte >= 0x80) {
        if (utf8_) return feedUtf8(byte);
        return emitUnknown();
    }
    emitCharacter(byte);
}

void KeyDecoder::timeout() {
    if (sequence_.empty()) return;
    if (sequence_.size() == 1) emitCharacter(esc);
    else emitUnknown();
    sequence_.clear();
}

std::vector<DecodedKey> KeyDecoder::takeKeys() {
    std::vector<DecodedKey> keys;
    keys.swap(keys_);
    return keys;
}

std::optional<CursorReport> KeyDecoder::takeCursorReport() {
    auto report = report_;
    report_.reset();
    return report;
}

}  // namespace velmorique
