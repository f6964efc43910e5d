#include "platform/web/key_translation.h"

#include <string_view>

#include "platform/scan_codes.h"
#include "platform/shared/cp437.h"
#include "platform/shared/key_meaning.h"

namespace velmorique {

namespace {

using namespace keyMeaning;

// Modified keys that a terminal sends as sequences the back end does not know: a key the
// editor has no action for.
constexpr Meaning otherKey = extended(scan::unassigned);
constexpr Meaning lineFeed = character(0x0A, scan::j);                             // Ctrl+Enter, as Ctrl+J
constexpr Meaning ctrlBackspace{scan::backspace, BiosKey{0x7F, scan::backspace}};  // 7Fh as a character, not Del

// What Shift or Alt make of a key.
enum class Modified : uint8_t {
    otherKey,    // another key: Shift+Tab, Alt+F4, Shift+Left (a terminal's modified sequences)
    shiftKeeps,  // Shift leaves it as it is (a terminal sends the same byte); Alt makes another key
    flagsOnly,   // a shift, lock or system key: the modifiers are only flags of the press
};

struct KeyRow {
    std::string_view code;
    Meaning plain;
    Meaning withCtrl;
    Modified modified;
};

// Keys by KeyboardEvent.code. Every other key types its character (see typedText).
// clang-format off
constexpr KeyRow keyTable[] = {
    // code          plain                             with Ctrl                      Shift or Alt
    {"ArrowUp",      cursorBlock(scan::up),            otherKey,                      Modified::otherKey},
    {"ArrowDown",    cursorBlock(scan::down),          otherKey,                      Modified::otherKey},
    {"ArrowLeft",    cursorBlock(scan::left),          extended(scan::ctrlLeft),      Modified::otherKey},
    {"ArrowRight",   cursorBlock(scan::right),         extended(scan::ctrlRight),     Modified::otherKey},
    {"Home",         cursorBlock(scan::home),          extended(scan::ctrlHome),      Modified::otherKey},
    {"End",          cursorBlock(scan::end),           extended(scan::ctrlEnd),       Modified::otherKey},
    {"PageUp",       cursorBlock(scan::pageUp),        otherKey,                      Modified::otherKey},
    {"PageDown",     cursorBlock(scan::pageDown),      extended(scan::ctrlPageDown),  Modified::otherKey},
    {"Insert",       cursorBlock(scan::insert),        otherKey,                      Modified::otherKey},
    {"Delete",       cursorBlock(scan::del),           otherKey,                      Modified::otherKey},
    {"F1",           extended(scan::functionKey(1)),   otherKey,                      Modified::otherKey},
    {"F2",           extended(scan::functionKey(2)),   otherKey,                      Modified::otherKey},
    {"F3",           extended(scan::functionKey(3)),   otherKey,                      Modified::otherKey},
    {"F4",           extended(scan::functionKey(4)),   otherKey,                      Modified::otherKey},
    {"F5",           extended(scan::functionKey(5)),   otherKey,                      Modified::otherKey},
    {"F6",           extended(scan::functionKey(6)),   otherKey,                      Modified::otherKey},
    {"F7",           extended(scan::functionKey(7)),   otherKey,                      Modified::otherKey},
    {"F8",           extended(scan::functionKey(8)),   otherKey,                      Modified::otherKey},
    {"F9",           extended(scan::functionKey(9)),   otherKey,                      Modified::otherKey},
    {"F10",          extended(scan::functionKey(10)),  otherKey,                      Modified::otherKey},
    {"F11",          extended(scan::functionKey(11)),  otherKey,                      Modified::otherKey},
    {"F12",          extended(scan::functionKey(12)),  otherKey,                      Modified::otherKey},
    {"Enter",        character(0x0D, scan::enter),     lineFeed,                      Modified::shiftKeeps},
    {"Backspace",    character(0x08, scan::backspace), ctrlBackspace,                 Modified::shiftKeeps},
    {"Tab",          character(0x09, scan::tab),       otherKey,                      Modified::otherKey},
    {"Escape",       character(0x1B, scan::escape),    character(0x1B, scan::escape), Modified::shiftKeeps},
    {"Pause",        pauseKey,                         breakKey,                      Modified::flagsOnly},
    {"ScrollLock",   watchOnly(scan::scrollLock),      breakKey,                      Modified::flagsOnly},
    {"NumLock",      watchOnly(scan::numLock),         watchOnly(scan::numLock),      Modified::flagsOnly},
    {"PrintScreen",  watchOnly(scan::printScreen),     printScreenKey,                Modified::flagsOnly},
    {"CapsLock",     watchOnly(scan::capsLock),        watchOnly(scan::capsLock),     Modified::flagsOnly},
    {"ShiftLeft",    watchOnly(scan::leftShift),       watchOnly(scan::leftShift),    Modified::flagsOnly},
    {"ShiftRight",   watchOnly(scan::rightShift),      watchOnly(scan::rightShift),   Modified::flagsOnly},
    {"ControlLeft",  watchOnly(scan::ctrl),            watchOnly(scan::ctrl),         Modified::flagsOnly},
    {"ControlRight", watchOnly(scan::ctrl),            watchOnly(scan::ctrl),         Modified::flagsOnly},
    {"AltLeft",      watchOnly(scan::alt),             watchOnly(scan::alt),          Modified::flagsOnly},
    {"AltRight",     watchOnly(scan::alt),             watchOnly(scan::alt),          Modified::flagsOnly},
};
// clang-format on

// The control bytes that the terminal back end takes as the keyboard watch's keys; every
// other Ctrl+key is its control byte as a character.
struct WatchByte {
    uint8_t byte;
    Meaning meaning;
};
constexpr WatchByte watchBytes[] = {
    {0x03, breakKey},        // Ctrl+C: the terminal's interrupt character
    {0x10, printScreenKey},  // Ctrl+P
    {0x13, pauseKey},        // Ctrl+S
};

const KeyRow* rowOf(std::string_view code) {
    for (const KeyRow& row : keyTable)
        if (row.code == code) return &row;
    return nullptr;
}

Meaning meaningOf(const KeyRow& row, const BrowserKey& e) {
    if (row.modified != Modified::flagsOnly && (e.alt || (e.shift && row.modified == Modified::otherKey)))
        return otherKey;
    return e.ctrl ? row.withCtrl : row.plain;
}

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
Meaning typedText(uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return character(byte, typedGlyphScanCode(byte));
    return {scanCodeOf(byte), BiosKey{byte, typedGlyphScanCode(byte)}};
}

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
    for (const WatchByte& w : watchBytes)
        if (w.byte == byte) return w.meaning;
    return character(byte, scanCodeOf(byte));
}

// A key that types a character, with the modifiers held.
std::optional<Meaning> characterMeaning(const BrowserKey& e) {
    const TypedCharacter typed = typedCharacter(e.key);
    if (!typed.one) return std::nullopt;
    if (!typed.byte) return otherKey;  // no code page 437 byte: dropped with a beep
    const uint8_t c = *typed.byte;
    if (e.ctrl && e.alt) return asciiLetter(c) ? otherKey : typedText(c);  // AltGr types text
    if (e.alt) return otherKey;
    if (e.ctrl) {
        if (const auto control = controlByte(c)) return controlCharacter(*control);
    }
    return typedText(c);
}

// The key's own name stands for its place when the place is not given: soft keyboards send
// Enter and Backspace with an empty code.
std::string_view placeOf(const BrowserKey& e) { return e.code.empty() ? std::string_view(e.key) : e.code; }

std::optional<Meaning> meaningOf(const BrowserKey& e) {
    if (const KeyRow* row = rowOf(placeOf(e))) return meaningOf(*row, e);
    if (const auto typed = characterMeaning(e)) return typed;
    // The keypad without Num Lock names the cursor key it stands for.
    if (e.code.starts_with("Numpad")) {
        if (const KeyRow* row = rowOf(e.key)) return meaningOf(*row, e);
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
    const KeyPress press{
        .makeCode = meaning->makeCode, .ctrl = event.ctrl || meaning->ctrl, .alt = event.alt, .shift = event.shift};
    if (const std::string_view place = placeOf(event); !place.empty()) held_[std::string(place)] = press;
    return PcKey{press, meaning->bios};
}

bool isBreakKey(const PcKey& key) {
    return !key.press.released && key.press.ctrl && !key.press.alt && key.press.makeCode == breakKey.makeCode;
}

}  // namespace velmorique
