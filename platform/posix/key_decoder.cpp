#include "platform/posix/key_decoder.h"

#include <array>
#include <charconv>

#include "platform/shared/cp437.h"
#include "platform/shared/scan_codes.h"

namespace velmorique {

namespace {

constexpr uint8_t esc = 0x1B;
constexpr std::size_t longestSequence = 32;  // longer: no key, consumed up to its final byte
// A string without its terminator stops being one here, so it cannot take every key after it.
constexpr std::size_t longestString = 64 * 1024;
constexpr auto loneEscapeWait = std::chrono::milliseconds(150);
constexpr auto sequenceWait = std::chrono::milliseconds(1000);
constexpr uint8_t bell = 0x07;
constexpr int mouseReportBytes = 3;  // after ESC [ M: button, column, row

struct TildeKey {
    int number;
    uint8_t character;
    uint8_t scanCode;
};

// CSI n ~ keys (xterm, tmux, rxvt forms).
constexpr std::array<TildeKey, 16> tildeKeys{{
    {1, extendedPrefix, scan::home},
    {2, extendedPrefix, scan::insert},
    {3, extendedPrefix, scan::del},
    {4, extendedPrefix, scan::end},
    {5, extendedPrefix, scan::pageUp},
    {6, extendedPrefix, scan::pageDown},
    {7, extendedPrefix, scan::home},
    {8, extendedPrefix, scan::end},
    {15, 0, scan::functionKey(5)},
    {17, 0, scan::functionKey(6)},
    {18, 0, scan::functionKey(7)},
    {19, 0, scan::functionKey(8)},
    {20, 0, scan::functionKey(9)},
    {21, 0, scan::functionKey(10)},
    {23, 0, scan::functionKey(11)},
    {24, 0, scan::functionKey(12)},
}};

bool isParameterOrIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM), ESC X (SOS): strings up to ST or BEL.
bool startsTerminalString(uint8_t byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// A reply of the terminal's, to a question some program asked: device attributes (CSI ? c,
// CSI > c), modes (CSI ? $ y) and the like carry a private marker other than the mouse's <.
bool isTerminalReply(std::string_view body) {
    return !body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '=');
}
bool isFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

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
        bios = BiosKey{0x08, scan::backspace};
        press.makeCode = scan::backspace;
    } else if (c == 0x13) {  // Ctrl+S is the pause key
        press = KeyPress{.makeCode = scan::numLock, .ctrl = true};
        bios.reset();
    } else if (c == 0x10) {  // Ctrl+P is Ctrl+PrtSc, which the BIOS also delivers as an extended key
        press = KeyPress{.makeCode = scan::printScreen, .ctrl = true};
        bios = BiosKey{0, scan::ctrlPrintScreen};
    } else if (c < 0x20 && c != 0x09 && c != 0x0D && c != esc) {
        press.ctrl = true;
    }
    keys_.push_back({press, bios});
}

// A glyph typed as text is its byte as a character, never a terminal control or the prefix
// of an extended key; its press has no Ctrl, so the watch passes it on.
void KeyDecoder::emitGlyph(uint8_t c) {
    keys_.push_back({KeyPress{.makeCode = scanCodeOf(c)}, BiosKey{c, typedGlyphScanCode(c)}});
}

void KeyDecoder::emitExtended(uint8_t character, uint8_t scanCode) {
    keys_.push_back({KeyPress{.makeCode = scanCode}, BiosKey{character, scanCode}});
}

void KeyDecoder::emitUnknown() { emitExtended(0, scan::unassigned); }

bool KeyDecoder::cursorKey(uint8_t final, int modifier) {
    struct Key {
        uint8_t final, plain, withCtrl;
    };
    static constexpr std::array<Key, 6> keys{{
        {'A', scan::up, 0},
        {'B', scan::down, 0},
        {'C', scan::right, scan::ctrlRight},
        {'D', scan::left, scan::ctrlLeft},
        {'H', scan::home, scan::ctrlHome},
        {'F', scan::end, scan::ctrlEnd},
    }};
    for (const Key& k : keys) {
        if (k.final != final) continue;
        if (modifier <= 1)
            emitExtended(extendedPrefix, k.plain);
        else if (modifier == 5 && k.withCtrl != 0)
            emitExtended(0, k.withCtrl);
        else
            emitUnknown();
        return true;
    }
    return false;
}

void KeyDecoder::finishCsi(uint8_t final) {
    if (isTerminalReply(std::string_view(sequence_).substr(2))) return;
    const std::vector<int> params = parameters(std::string_view(sequence_).substr(2));
    const int first = params[0];
    const int modifier = params.size() > 1 ? params[1] : 1;
    if (final == 'R' && expectReport_ && params.size() == 2) {
        report_ = CursorReport{params[0], params[1]};
        expectReport_ = false;
        return;
    }
    if (cursorKey(final, modifier)) return;
    if (final == '~') {
        if (first == 6 && modifier == 5) return emitExtended(0, scan::ctrlPageDown);
        for (const TildeKey& k : tildeKeys)
            if (k.number == first && modifier <= 1) return emitExtended(k.character, k.scanCode);
    }
    if (final >= 'P' && final <= 'S' && modifier <= 1) return emitExtended(0, scan::functionKey(1 + final - 'P'));
    emitUnknown();  // Shift+Tab, modified keys, mouse reports, anything else
}

void KeyDecoder::finishSs3(uint8_t final) {
    if (sequence_.size() > 2) return emitUnknown();  // a modifier (ESC O 2 P is Shift+F1)
    if (cursorKey(final, 1)) return;
    if (final >= 'P' && final <= 'S') return emitExtended(0, scan::functionKey(1 + final - 'P'));
    emitUnknown();
}

void KeyDecoder::collect(uint8_t byte) {
    sequence_.push_back(static_cast<char>(byte));
    if (sequence_.size() > longestSequence) state_ = State::overlong;
}

void KeyDecoder::malformed(uint8_t byte) {
    state_ = State::ground;
    emitUnknown();
    feed(byte);
}

void KeyDecoder::feedEscape(uint8_t byte) {
    sequence_.push_back(static_cast<char>(byte));
    if (byte == '[') {
        state_ = State::csi;
        return;
    }
    if (byte == 'O') {
        state_ = State::ss3;
        return;
    }
    if (startsTerminalString(byte)) {
        state_ = State::terminalString;
        stringLength_ = 0;
        return;
    }
    state_ = State::ground;
    emitUnknown();  // Alt+key
}

void KeyDecoder::feedTerminalString(uint8_t byte) {
    if (byte == bell) {
        state_ = State::ground;
        return;
    }
    if (byte == esc) {
        state_ = State::terminalStringEscape;
        return;
    }
    if (++stringLength_ > longestString) state_ = State::ground;
}

void KeyDecoder::feedCsi(uint8_t byte) {
    const bool first = sequence_.size() == 2;
    if (first && byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
        state_ = State::linuxFunctionKey;
        return;
    }
    if (first && byte == 'M') {  // the old mouse report: three bytes of any value follow
        state_ = State::mouseReport;
        bytesLeft_ = mouseReportBytes;
        return;
    }
    if (isParameterOrIntermediate(byte)) return collect(byte);
    if (!isFinal(byte)) return malformed(byte);
    state_ = State::ground;
    finishCsi(byte);
}

void KeyDecoder::feedSs3(uint8_t byte) {
    if (isParameterOrIntermediate(byte)) return collect(byte);
    if (!isFinal(byte)) return malformed(byte);
    state_ = State::ground;
    finishSs3(byte);
}

void KeyDecoder::feedUtf8(uint8_t byte) {
    if ((byte & 0xC0) != 0x80) return malformed(byte);
    sequence_.push_back(static_cast<char>(byte));
    if (--bytesLeft_ > 0) return;
    state_ = State::ground;
    const auto codePoint = cp437::decodeUtf8(sequence_);
    const auto mapped = codePoint ? cp437::fromUnicode(*codePoint) : std::nullopt;
    if (mapped)
        emitGlyph(*mapped);
    else
        emitUnknown();  // malformed, or no code page 437 byte: dropped with a beep
}

void KeyDecoder::feedGround(uint8_t byte) {
    sequence_.assign(1, static_cast<char>(byte));
    if (byte == esc) {
        state_ = State::escape;
        return;
    }
    if (byte < 0x80) return emitCharacter(byte);
    // Taken by the length its lead announces, so that a malformed form (C0h 8Dh, F5h...)
    // is consumed whole and refused once.
    const int length = (byte >> 5) == 0b110 ? 2 : (byte >> 4) == 0b1110 ? 3 : (byte >> 3) == 0b11110 ? 4 : 0;
    if (!utf8_ || length == 0) return emitUnknown();
    state_ = State::utf8;
    bytesLeft_ = length - 1;
}

void KeyDecoder::feed(uint8_t byte) {
    switch (state_) {
        case State::ground: return feedGround(byte);
        case State::escape: return feedEscape(byte);
        case State::csi: return feedCsi(byte);
        case State::ss3: return feedSs3(byte);
        case State::utf8: return feedUtf8(byte);
        case State::terminalString: return feedTerminalString(byte);
        case State::terminalStringEscape:
            if (byte == '\\') {  // ST: the string is over
                state_ = State::ground;
                return;
            }
            // Any other Esc ends the string and starts a sequence of its own.
            state_ = State::escape;
            sequence_.assign(1, static_cast<char>(esc));
            return feedEscape(byte);
        case State::linuxFunctionKey:
            state_ = State::ground;
            if (byte >= 'A' && byte <= 'E') return emitExtended(0, scan::functionKey(1 + byte - 'A'));
            return emitUnknown();
        case State::mouseReport:
            if (--bytesLeft_ > 0) return;
            state_ = State::ground;
            return emitUnknown();
        case State::overlong:
            if (isParameterOrIntermediate(byte)) return;
            if (!isFinal(byte)) return malformed(byte);
            state_ = State::ground;
            return emitUnknown();
    }
}

void KeyDecoder::timeout() {
    switch (state_) {
        case State::ground: return;
        case State::escape: emitCharacter(esc); break;
        case State::terminalString:
        case State::terminalStringEscape: break;
        default: emitUnknown(); break;
    }
    state_ = State::ground;
}

std::chrono::milliseconds KeyDecoder::wait() const { return state_ == State::escape ? loneEscapeWait : sequenceWait; }

std::vector<PcKey> KeyDecoder::takeKeys() {
    std::vector<PcKey> keys;
    keys.swap(keys_);
    return keys;
}

std::optional<CursorReport> KeyDecoder::takeCursorReport() {
    auto report = report_;
    report_.reset();
    return report;
}

}  // namespace velmorique
