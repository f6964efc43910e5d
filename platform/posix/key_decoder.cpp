#include "platform/posix/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/scan_codes.h"
#include "platform/shared/cp437.h"
#include "platform/shared/pc_keys.h"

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

using pcKeys::Key;

// The modifier parameter is 1 + the bits of what is held: Shift 1, Alt 2, Ctrl 4, Meta 8,
// and in the CSI u form Super, Hyper and the two locks above them. A lock changes no key.
namespace held {
constexpr int shift = 1, ctrl = 4, locks = 64 | 128;  // Alt and the rest: no PC character
}
int modifierBits(int parameter) { return parameter <= 1 ? 0 : (parameter - 1) & ~held::locks; }

struct TildeKey {
    int number;
    Key key;
};

// CSI n ~ keys (xterm, tmux, rxvt, st and Linux forms); rxvt sends the same numbers with
// ^, $ and @ for Ctrl, Shift and both.
constexpr std::array<TildeKey, 20> tildeKeys{{
    {1, Key::home},
    {2, Key::insert},
    {3, Key::del},
    {4, Key::end},
    {5, Key::pageUp},
    {6, Key::pageDown},
    {7, Key::home},
    {8, Key::end},
    {11, pcKeys::functionKey(1)},
    {12, pcKeys::functionKey(2)},
    {13, pcKeys::functionKey(3)},
    {14, pcKeys::functionKey(4)},
    {15, pcKeys::functionKey(5)},
    {17, pcKeys::functionKey(6)},
    {18, pcKeys::functionKey(7)},
    {19, pcKeys::functionKey(8)},
    {20, pcKeys::functionKey(9)},
    {21, pcKeys::functionKey(10)},
    {23, pcKeys::functionKey(11)},
    {24, pcKeys::functionKey(12)},
}};

// The keys a terminfo entry can name that the PC has: by capability, the key and what is held.
// The names are held in the table, not pointed to, so that it needs no relocation at start.
struct CapabilityKey {
    char capability[6];  // the longest name and its terminating NUL
    Key key;
    int modifiers = 0;
};
constexpr std::array<CapabilityKey, 29> capabilityKeys{{
    {"kcuu1", Key::up},
    {"kcud1", Key::down},
    {"kcuf1", Key::right},
    {"kcub1", Key::left},
    {"khome", Key::home},
    {"kend", Key::end},
    {"kich1", Key::insert},
    {"kdch1", Key::del},
    {"kpp", Key::pageUp},
    {"knp", Key::pageDown},
    {"kf1", pcKeys::functionKey(1)},
    {"kf2", pcKeys::functionKey(2)},
    {"kf3", pcKeys::functionKey(3)},
    {"kf4", pcKeys::functionKey(4)},
    {"kf5", pcKeys::functionKey(5)},
    {"kf6", pcKeys::functionKey(6)},
    {"kf7", pcKeys::functionKey(7)},
    {"kf8", pcKeys::functionKey(8)},
    {"kf9", pcKeys::functionKey(9)},
    {"kf10", pcKeys::functionKey(10)},
    {"kf11", pcKeys::functionKey(11)},
    {"kf12", pcKeys::functionKey(12)},
    {"kLFT5", Key::left, held::ctrl},  // the extended names ncurses gives the keys with Ctrl
    {"kRIT5", Key::right, held::ctrl},
    {"kHOM5", Key::home, held::ctrl},
    {"kEND5", Key::end, held::ctrl},
    {"kNXT5", Key::pageDown, held::ctrl},
    {"kent", Key::enter},             // the keypad's Enter
    {"kcbt", Key::tab, held::shift},  // Shift+Tab
}};

const PcKey unknownKey{KeyPress{.makeCode = scan::unassigned}, pcKeys::otherKeyPair};

// The keys whose pair with Ctrl is an editing key's: a terminal's Ctrl with these is the
// PC's, as the keypad's (a terminal cannot tell the two blocks apart).
bool ctrlGivesThePcsPair(Key key) {
    return key == Key::left || key == Key::right || key == Key::home || key == Key::end || key == Key::pageDown;
}

// A key of the PC's table as a terminal reports it. Any other modifier than Ctrl with the
// keys above makes a key the editor has no action for, where the PC may have a pair
// (Shift with a cursor key is the key itself there, Shift+Tab 0F00h): a terminal sends the
// modifiers of keys the PC has no pair for alike, and the editor's answer is one beep.
PcKey terminalKey(Key key, int modifiers) {
    if (modifiers == 0) return pcKeys::pressOf(pcKeys::meaningOf(key, {}));
    if (modifiers == held::ctrl && ctrlGivesThePcsPair(key))
        return pcKeys::pressOf(pcKeys::keypadForm(pcKeys::meaningOf(key, {.ctrl = true})));
    return unknownKey;
}

// The parameters of a CSI sequence: fields between semicolons, each with sub-parameters
// after colons (CSI code:shifted ; modifiers:event u). Numbers stop growing at a bound, so
// no digit string overflows.
class Parameters {
public:
    explicit Parameters(std::string_view body) : body_(body) {
        plain_ = body.find_first_not_of("0123456789;:") == std::string_view::npos;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = body.find(';', start);
            fields_.push_back(body.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    bool plain() const { return plain_; }  // digits and separators only
    std::size_t count() const { return body_.empty() ? 0 : fields_.size(); }
    int number(std::size_t field, int absent = 0, std::size_t sub = 0) const {
        if (field >= fields_.size()) return absent;
        std::string_view f = fields_[field];
        for (std::size_t i = 0; i < sub; ++i) {
            const std::size_t colon = f.find(':');
            if (colon == std::string_view::npos) return absent;
            f.remove_prefix(colon + 1);
        }
        f = f.substr(0, f.find(':'));
        if (f.empty()) return absent;
        int value = 0;
        for (const char c : f) value = std::min(value * 10 + (c - '0'), 9'999'999);
        return value;
    }

private:
    std::string_view body_;
    std::vector<std::string_view> fields_;
    bool plain_ = true;
};

constexpr int releaseEvent = 3;  // the CSI u form's event type of a key's release

// The characters of the numeric keypad in application mode, by the final byte of SS3.
std::optional<uint8_t> keypadCharacter(uint8_t final) {
    if (final >= 'p' && final <= 'y') return static_cast<uint8_t>('0' + final - 'p');
    switch (final) {
        case 'M': return 0x0D;
        case 'X': return '=';
        case 'j': return '*';
        case 'k': return '+';
        case 'l': return ',';
        case 'm': return '-';
        case 'n': return '.';
        case 'o': return '/';
        default: return std::nullopt;
    }
}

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

}  // namespace

void KeyDecoder::emitCharacter(uint8_t c) {
    // The watch's requests (pause, printer echo); its break is the terminal's interrupt
    // character, which comes as a signal, or as a sequence (emitControl).
    if (const auto request = pcKeys::requestOfControlByte(c)) return keys_.push_back(pcKeys::pressOf(*request));
    KeyPress press{.makeCode = scanCodeOf(c)};
    std::optional<BiosKey> bios = BiosKey{c, scanCodeOf(c)};
    if (c == 0x7F || c == 0x08) {
        bios = BiosKey{0x08, scan::backspace};
        press.makeCode = scan::backspace;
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

void KeyDecoder::emitKey(Key key, int modifiers) { keys_.push_back(terminalKey(key, modifiers)); }

void KeyDecoder::emitUnknown() { keys_.push_back(unknownKey); }

void KeyDecoder::emitBreak() { keys_.push_back(pcKeys::pressOf(pcKeys::ctrlBreak)); }

void KeyDecoder::emitControl(uint8_t c) {
    if (interrupt_ && c == *interrupt_) return emitBreak();
    emitCharacter(c);
}

void KeyDecoder::learn(std::string_view capability, std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != static_cast<char>(esc) || bytes.size() > longestSequence) return;
    for (const CapabilityKey& k : capabilityKeys)
        if (std::string_view(k.capability) == capability)
            learned_[std::string(bytes)] = terminalKey(k.key, k.modifiers);
}

bool KeyDecoder::emitLearned() {
    const auto found = learned_.find(sequence_);
    if (found == learned_.end()) return false;
    keys_.push_back(found->second);
    return true;
}

// The cursor keys and F1 to F4, by their final byte.
bool KeyDecoder::letterKey(uint8_t final, int modifiers) {
    struct Letter {
        uint8_t final;
        Key key;
    };
    static constexpr std::array<Letter, 10> letters{{
        {'A', Key::up},
        {'B', Key::down},
        {'C', Key::right},
        {'D', Key::left},
        {'H', Key::home},
        {'F', Key::end},
        {'P', pcKeys::functionKey(1)},
        {'Q', pcKeys::functionKey(2)},
        {'R', pcKeys::functionKey(3)},
        {'S', pcKeys::functionKey(4)},
    }};
    for (const Letter& l : letters) {
        if (l.final != final) continue;
        emitKey(l.key, modifiers);
        return true;
    }
    return false;
}

void KeyDecoder::numberedKey(int number, int modifiers) {
    for (const TildeKey& k : tildeKeys)
        if (k.number == number) return emitKey(k.key, modifiers);
    emitUnknown();
}

// A key reported by the character it types and what is held (modifyOtherKeys, CSI u): the
// key pair the PC gives for the same keys, or an unknown key where it gives none.
void KeyDecoder::characterKey(long code, int modifiers) {
    if ((modifiers & ~(held::shift | held::ctrl)) != 0) return emitUnknown();  // Alt, Meta...
    if ((modifiers & held::ctrl) != 0) return characterWithCtrl(code);
    const bool shift = (modifiers & held::shift) != 0;
    switch (code) {
        case 0x09: return shift ? emitUnknown() : emitCharacter(0x09);  // Shift+Tab has no character
        case 0x0D:
        case esc:
        case 0x08:
        case 0x7F: return emitCharacter(static_cast<uint8_t>(code));
        default: break;
    }
    // Some terminals report the key's own character, lower case, with Shift held.
    if (shift && code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (code >= 0x20 && code < 0x7F) return emitCharacter(static_cast<uint8_t>(code));
    if (code >= 0x80 && code <= 0x10FFFF)
        if (const auto mapped = cp437::fromUnicode(static_cast<char32_t>(code))) return emitGlyph(*mapped);
    emitUnknown();
}

// Ctrl with a letter gives its control character, with Shift too, as on the PC; so do the
// other keys the PC gives a control character with Ctrl.
void KeyDecoder::characterWithCtrl(long code) {
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'))
        return emitControl(static_cast<uint8_t>(code & 0x1F));
    switch (code) {
        case '[': return emitControl(esc);
        case '\\': return emitControl(0x1C);
        case ']': return emitControl(0x1D);
        case '6':
        case '^': return emitControl(0x1E);
        case '-':
        case '_': return emitControl(0x1F);
        case 0x0D: return emitControl(0x0A);  // Ctrl+Enter is a line feed
        case 0x08:
        case 0x7F:  // Ctrl+Backspace types the character 7Fh
            keys_.push_back({KeyPress{.makeCode = scan::backspace, .ctrl = true}, BiosKey{0x7F, scan::backspace}});
            return;
        default: return emitUnknown();
    }
}

void KeyDecoder::finishCsi(uint8_t final) {
    sequence_.push_back(static_cast<char>(final));
    const std::string_view body = std::string_view(sequence_).substr(2, sequence_.size() - 3);
    if (isTerminalReply(body)) return;
    const Parameters p(body);
    if (final == 'R' && expectReport_ && p.count() == 2) {
        report_ = CursorReport{p.number(0), p.number(1)};
        expectReport_ = false;
        return;
    }
    if (emitLearned()) return;
    if (!p.plain()) return emitUnknown();  // an SGR mouse report (CSI <), intermediates
    const int modifiers = modifierBits(p.number(1, 1));
    switch (final) {
        case 'u':
            if (p.number(1, 1, 1) == releaseEvent) return;  // a release is no key press
            return characterKey(p.number(0), modifiers);
        case '~':
            if (p.number(0) == 27 && p.count() == 3) return characterKey(p.number(2), modifiers);
            return numberedKey(p.number(0), modifiers);
        case '^': return p.count() == 1 ? numberedKey(p.number(0), held::ctrl) : emitUnknown();
        case '$': return p.count() == 1 ? numberedKey(p.number(0), held::shift) : emitUnknown();
        case '@': return p.count() == 1 ? numberedKey(p.number(0), held::ctrl | held::shift) : emitUnknown();
        // st, with the keypad in normal mode.
        case 'h': return body == "4" ? emitKey(Key::insert, 0) : emitUnknown();
        case 'P':
            if (body.empty()) return emitKey(Key::del, 0);
            break;
        case 'J':
            if (body.empty()) return emitKey(Key::end, held::ctrl);
            break;
        default: break;
    }
    // The cursor keys and F1 to F4 carry a modifier only after a first parameter of 1.
    if (p.number(0, 1) == 1 && letterKey(final, modifiers)) return;
    emitUnknown();  // Shift+Tab, modified keys, mouse reports, anything else
}

void KeyDecoder::finishSs3(uint8_t final) {
    sequence_.push_back(static_cast<char>(final));
    const std::string_view body = std::string_view(sequence_).substr(2, sequence_.size() - 3);
    if (emitLearned()) return;
    if (!body.empty()) {  // old xterm's modifier: ESC O 5 D is Ctrl+Left, ESC O 2 P Shift+F1
        const Parameters p(body);
        if (!p.plain() || p.count() != 1 || !letterKey(final, modifierBits(p.number(0)))) emitUnknown();
        return;
    }
    if (letterKey(final, 0)) return;
    if (final >= 'a' && final <= 'd') {  // rxvt's Ctrl with the arrows
        letterKey(static_cast<uint8_t>(final - 'a' + 'A'), held::ctrl);
        return;
    }
    if (const auto c = keypadCharacter(final)) return emitCharacter(*c);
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
    if (!emitLearned()) emitUnknown();  // Alt+key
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
    // rxvt ends Shift with a key in $, a byte that is otherwise an intermediate (of replies).
    const bool rxvtShift = byte == '$' && !isTerminalReply(std::string_view(sequence_).substr(2));
    if (isParameterOrIntermediate(byte) && !rxvtShift) return collect(byte);
    if (!isFinal(byte) && !rxvtShift) return malformed(byte);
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
            if (byte >= 'A' && byte <= 'E') return emitKey(pcKeys::functionKey(1 + byte - 'A'), 0);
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
