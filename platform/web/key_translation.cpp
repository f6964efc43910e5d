#include "platform/web/key_translation.h"

#include <string_view>

#include "platform/scan_codes.h"
#include "platform/shared/cp437.h"

namespace velmorique {

namespace {

using pcKeys::Key;
using pcKeys::Meaning;

// The keys of the PC's key table by KeyboardEvent.code. Every other key types its character
// (see typedText).
constexpr KeyCode keyCodes[] = {
    {"ArrowUp", Key::up},
    {"ArrowDown", Key::down},
    {"ArrowLeft", Key::left},
    {"ArrowRight", Key::right},
    {"Home", Key::home},
    {"End", Key::end},
    {"PageUp", Key::pageUp},
    {"PageDown", Key::pageDown},
    {"Insert", Key::insert},
    {"Delete", Key::del},
    {"F1", pcKeys::functionKey(1)},
    {"F2", pcKeys::functionKey(2)},
    {"F3", pcKeys::functionKey(3)},
    {"F4", pcKeys::functionKey(4)},
    {"F5", pcKeys::functionKey(5)},
    {"F6", pcKeys::functionKey(6)},
    {"F7", pcKeys::functionKey(7)},
    {"F8", pcKeys::functionKey(8)},
    {"F9", pcKeys::functionKey(9)},
    {"F10", pcKeys::functionKey(10)},
    {"F11", pcKeys::functionKey(11)},
    {"F12", pcKeys::functionKey(12)},
    {"Enter", Key::enter},
    {"Backspace", Key::backspace},
    {"Tab", Key::tab},
    {"Escape", Key::escape},
    {"Pause", Key::pause},
    {"ScrollLock", Key::scrollLock},
    {"NumLock", Key::numLock},
    {"PrintScreen", Key::printScreen},
    {"CapsLock", Key::capsLock},
    {"ShiftLeft", Key::leftShift},
    {"ShiftRight", Key::rightShift},
    {"ControlLeft", Key::ctrl},
    {"ControlRight", Key::ctrl},
    {"AltLeft", Key::alt},
    {"AltRight", Key::alt},
};

// A key whose place the page does not know: text that came without a key, a keypad key
// with no cursor key behind it.
constexpr Meaning otherKey = pcKeys::otherKey(scan::unassigned);

std::optional<Key> keyOf(std::string_view code) {
    for (const KeyCode& k : keyCodes)
        if (k.code == code) return k.key;
    return std::nullopt;
}

pcKeys::Held heldIn(const BrowserKey& e) { return {.shift = e.shift, .ctrl = e.ctrl, .alt = e.alt}; }

Meaning meaningOf(Key key, const BrowserKey& e) { return pcKeys::meaningOf(key, heldIn(e)); }

// What a key's KeyboardEvent.key types: one character or not, and its code page 437 byte
// when it has one.
struct TypedCharacter {
    bool one = false;
    std::optional<uint8_t> byte;
};

TypedCharacter typedCharacter(std::string_view key) {
    if (key.size() == 1) {
        // A control character arrives only as text (a paste, an input method): it has no
        // glyph of its own, as a control code point has no code page 437 byte.
        const auto c = static_cast<uint8_t>(key[0]);
        if (c < 0x20 || c == 0x7F) return {true, std::nullopt};
        return {true, c};
    }
    const std::string bytes = cp437::fromUtf8(key);
    if (bytes.size() != 1) return {};  // a named key ("Enter", "Dead") or several characters
    if (bytes[0] == '?') return {true, std::nullopt};
    return {true, static_cast<uint8_t>(bytes[0])};
}

// A glyph typed as text comes with the scan code of typedGlyphScanCode.
Meaning typedText(uint8_t byte) { return {scanCodeOf(byte), BiosKey{byte, typedGlyphScanCode(byte)}}; }

bool asciiLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Ctrl with a letter or one of @ [ \ ] ^ _ and the space bar gives its control byte, as on
// a terminal; with any other character Ctrl is only held.
std::optional<uint8_t> controlByte(uint8_t c) {
    constexpr std::string_view withControlBytes = "@[\\]^_ ";
    if (asciiLetter(c) || withControlBytes.find(static_cast<char>(c)) != std::string_view::npos)
        return static_cast<uint8_t>(c & 0x1F);
    return std::nullopt;
}

Meaning controlCharacter(uint8_t byte) {
    if (const auto watched = pcKeys::watchKeyOfControlByte(byte)) return *watched;
    return {scanCodeOf(byte), BiosKey{byte, scanCodeOf(byte)}};
}

// A key that types a character, with the modifiers held.
std::optional<Meaning> characterMeaning(const BrowserKey& e) {
    const TypedCharacter typed = typedCharacter(e.key);
    if (!typed.one) return std::nullopt;
    if (!typed.byte) return otherKey;  // no code page 437 byte: dropped with a beep
    const uint8_t c = *typed.byte;
    if (e.alt) {
        // Ctrl with Alt is AltGr, which types text; with a letter it is Alt to the PC.
        if (e.ctrl && !asciiLetter(c)) return typedText(c);
        return pcKeys::withAlt(c, scanCodeOf(c));
    }
    if (e.ctrl) {
        if (const auto control = controlByte(c)) return controlCharacter(*control);
    }
    return typedText(c);
}

// The key's own name stands for its place when the place is not given: soft keyboards send
// Enter and Backspace with an empty code.
std::string_view placeOf(const BrowserKey& e) { return e.code.empty() ? std::string_view(e.key) : e.code; }

std::optional<Meaning> meaningOf(const BrowserKey& e) {
    if (const auto key = keyOf(placeOf(e))) return meaningOf(*key, e);
    if (const auto typed = characterMeaning(e)) return typed;
    // The keypad without Num Lock names the cursor key it stands for.
    if (e.code.starts_with("Numpad")) {
        if (const auto key = keyOf(e.key)) return pcKeys::keypadForm(meaningOf(*key, e));
        return otherKey;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PcKey> KeyTranslator::translate(const BrowserKey& event) {
    if (event.released) {
        const auto held = held_.find(placeOf(event));
        if (held == held_.end()) return std::nullopt;
        KeyPress press = held->second;
        held_.erase(held);
        press.released = true;
        return PcKey{press, std::nullopt};
    }
    const std::optional<Meaning> meaning = meaningOf(event);
    if (!meaning) return std::nullopt;
    const PcKey key = pcKeys::pressOf(*meaning, heldIn(event));
    if (const std::string_view place = placeOf(event); !place.empty()) held_[std::string(place)] = key.press;
    return key;
}

bool isBreakKey(const PcKey& key) {
    return !key.press.released && key.press.ctrl && !key.press.alt && key.press.makeCode == pcKeys::ctrlBreak.makeCode;
}

std::span<const KeyCode> tableKeyCodes() { return keyCodes; }

}  // namespace velmorique
