#include "platform/windows/key_records.h"

#include <algorithm>
#include <optional>

#include "platform/scan_codes.h"
#include "platform/shared/cp437.h"
#include "platform/shared/key_meaning.h"

namespace velmorique {

namespace {

using namespace keyMeaning;

// A key the editor has no action for (Alt+key, Shift+F1, Ctrl+Up...), as the other back ends
// deliver it; the watch still sees the key's own make code.
constexpr Meaning otherKey(uint8_t makeCode) { return {makeCode, BiosKey{0, scan::unassigned}}; }

// What Shift or Alt make of a key.
enum class Modified : uint8_t {
    otherKey,    // another key: Shift+Tab, Shift+F1, Alt+Left
    shiftKeeps,  // Shift leaves it as it is, as the PC's cursor block and Enter; Alt makes another key
    flagsOnly,   // a shift, lock or system key: the modifiers are only flags of the press
};

struct KeyRow {
    uint16_t virtualKey;
    Meaning plain;
    Meaning withCtrl;
    Modified modified;
};

// Keys by virtual-key code. Every other key types its character (characterMeaning).
// clang-format off
constexpr KeyRow keyTable[] = {
    // virtual key  plain                             with Ctrl                               Shift or Alt
    {vk::up,         cursorBlock(scan::up),            otherKey(scan::up),                     Modified::shiftKeeps},
    {vk::down,       cursorBlock(scan::down),          otherKey(scan::down),                   Modified::shiftKeeps},
    {vk::left,       cursorBlock(scan::left),          extended(scan::ctrlLeft),               Modified::shiftKeeps},
    {vk::right,      cursorBlock(scan::right),         extended(scan::ctrlRight),              Modified::shiftKeeps},
    {vk::home,       cursorBlock(scan::home),          extended(scan::ctrlHome),               Modified::shiftKeeps},
    {vk::end,        cursorBlock(scan::end),           extended(scan::ctrlEnd),                Modified::shiftKeeps},
    {vk::pageUp,     cursorBlock(scan::pageUp),        otherKey(scan::pageUp),                 Modified::shiftKeeps},
    {vk::pageDown,   cursorBlock(scan::pageDown),      extended(scan::ctrlPageDown),           Modified::shiftKeeps},
    {vk::insert,     cursorBlock(scan::insert),        otherKey(scan::insert),                 Modified::shiftKeeps},
    {vk::del,        cursorBlock(scan::del),           otherKey(scan::del),                    Modified::shiftKeeps},
    {vk::f1,         extended(scan::functionKey(1)),   otherKey(scan::functionKey(1)),         Modified::otherKey},
    {vk::f1 + 1,     extended(scan::functionKey(2)),   otherKey(scan::functionKey(2)),         Modified::otherKey},
    {vk::f1 + 2,     extended(scan::functionKey(3)),   otherKey(scan::functionKey(3)),         Modified::otherKey},
    {vk::f1 + 3,     extended(scan::functionKey(4)),   otherKey(scan::functionKey(4)),         Modified::otherKey},
    {vk::f1 + 4,     extended(scan::functionKey(5)),   otherKey(scan::functionKey(5)),         Modified::otherKey},
    {vk::f1 + 5,     extended(scan::functionKey(6)),   otherKey(scan::functionKey(6)),         Modified::otherKey},
    {vk::f1 + 6,     extended(scan::functionKey(7)),   otherKey(scan::functionKey(7)),         Modified::otherKey},
    {vk::f1 + 7,     extended(scan::functionKey(8)),   otherKey(scan::functionKey(8)),         Modified::otherKey},
    {vk::f1 + 8,     extended(scan::functionKey(9)),   otherKey(scan::functionKey(9)),         Modified::otherKey},
    {vk::f1 + 9,     extended(scan::functionKey(10)),  otherKey(scan::functionKey(10)),        Modified::otherKey},
    {vk::f1 + 10,    extended(scan::functionKey(11)),  otherKey(scan::functionKey(11)),        Modified::otherKey},
    {vk::f12,        extended(scan::functionKey(12)),  otherKey(scan::functionKey(12)),        Modified::otherKey},
    {vk::enter,      character(0x0D, scan::enter),     character(0x0A, scan::enter),           Modified::shiftKeeps},
    {vk::back,       character(0x08, scan::backspace), character(0x7F, scan::backspace),       Modified::shiftKeeps},
    {vk::tab,        character(0x09, scan::tab),       otherKey(scan::tab),                    Modified::otherKey},
    {vk::escape,     character(0x1B, scan::escape),    character(0x1B, scan::escape),          Modified::shiftKeeps},
    {vk::cancel,     breakKey,                         breakKey,                               Modified::flagsOnly},
    {vk::pause,      pauseKey,                         breakKey,                               Modified::flagsOnly},
    {vk::scrollLock, watchOnly(scan::scrollLock),      breakKey,                               Modified::flagsOnly},
    {vk::numLock,    watchOnly(scan::numLock),         watchOnly(scan::numLock),               Modified::flagsOnly},
    {vk::snapshot,   watchOnly(scan::printScreen),     printScreenKey,                         Modified::flagsOnly},
    {vk::capsLock,   watchOnly(scan::capsLock),        watchOnly(scan::capsLock),              Modified::flagsOnly},
    {vk::shift,      watchOnly(scan::leftShift),       watchOnly(scan::leftShift),             Modified::flagsOnly},
    {vk::control,    watchOnly(scan::ctrl),            watchOnly(scan::ctrl),                  Modified::flagsOnly},
    {vk::menu,       watchOnly(scan::alt),             watchOnly(scan::alt),                   Modified::flagsOnly},
};
// clang-format on

// The control bytes that the other back ends take as the keyboard watch's keys, since a
// terminal has none of the PC's own: Ctrl+C is Ctrl+Break, Ctrl+S pauses, Ctrl+P echoes.
struct WatchByte {
    uint8_t byte;
    Meaning meaning;
};
constexpr WatchByte watchBytes[] = {
    {0x03, breakKey},
    {0x10, printScreenKey},
    {0x13, pauseKey},
};

constexpr uint8_t controlCharacterC = 0x03;

bool held(const KeyRecord& r, uint32_t flags) { return (r.controlKeys & flags) != 0; }
bool ctrlHeld(const KeyRecord& r) { return held(r, controlKey::leftCtrl | controlKey::rightCtrl); }
bool altHeld(const KeyRecord& r) { return held(r, controlKey::leftAlt | controlKey::rightAlt); }
bool shiftHeld(const KeyRecord& r) { return held(r, controlKey::shift); }

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

const KeyRow* rowOf(uint16_t virtualKey) {
    for (const KeyRow& row : keyTable)
        if (row.virtualKey == virtualKey) return &row;
    return nullptr;
}

// The make code of a key that types a character: the record's, else its key's usual one.
uint8_t makeCodeOf(const KeyRecord& r, uint8_t c) {
    return r.scanCode != 0 && r.scanCode < 0x80 ? static_cast<uint8_t>(r.scanCode) : scanCodeOf(c);
}

Meaning tableMeaning(const KeyRow& row, const KeyRecord& r) {
    const bool modified = altHeld(r) || (shiftHeld(r) && row.modified == Modified::otherKey);
    if (row.modified != Modified::flagsOnly && modified) return otherKey(row.plain.makeCode);
    Meaning m = ctrlHeld(r) ? row.withCtrl : row.plain;
    // The watch sees the key itself; only the system keys' meanings name another (Ctrl+Pause is Break).
    if (row.modified != Modified::flagsOnly) m.makeCode = row.plain.makeCode;
    // The keypad's cursor keys (Num Lock off) come without the cursor block's prefix.
    if (m.bios && m.bios->character == extendedPrefix && !held(r, controlKey::enhancedKey)) m.bios->character = 0;
    if (row.virtualKey == vk::shift && r.scanCode == scan::rightShift) m.makeCode = scan::rightShift;
    return m;
}

// A glyph typed as text comes with the scan code of typedGlyphScanCode.
Meaning typedText(uint8_t byte, uint8_t makeCode) { return {makeCode, BiosKey{byte, typedGlyphScanCode(byte)}}; }

Meaning controlCharacter(uint8_t byte, uint8_t makeCode) {
    for (const WatchByte& w : watchBytes)
        if (w.byte == byte) return w.meaning;
    return {makeCode, BiosKey{byte, scanCodeOf(byte)}};
}

// The code page 437 byte of a character the console reports, if it has one.
std::optional<uint8_t> glyphByte(char16_t c) {
    if (c < 0x80) return static_cast<uint8_t>(c);
    return cp437::fromUnicode(c);
}

std::optional<Meaning> characterMeaning(const KeyRecord& r) {
    const char16_t c = r.character;
    const bool altOnly = altHeld(r) && !ctrlHeld(r);  // Ctrl with Alt is AltGr, which types text
    if (c < 0x20) {
        const auto byte = static_cast<uint8_t>(c);
        if (altOnly) return otherKey(makeCodeOf(r, byte));
        return controlCharacter(byte, makeCodeOf(r, byte));
    }
    const auto byte = glyphByte(c);
    const uint8_t makeCode = makeCodeOf(r, byte.value_or(0));
    if (!byte || altOnly) return otherKey(makeCode);  // no code page 437 byte: dropped with a beep
    return typedText(*byte, makeCode);
}

// A key with no character and no row: one the PC has (Ctrl+2, Alt with a letter, a key the
// console could not name) is a key without an action; one it lacks (the Windows keys, media
// keys) means nothing.
bool isPcKey(uint16_t virtualKey) {
    return virtualKey == 0 || (virtualKey >= 0x30 && virtualKey <= 0x5A) ||
           (virtualKey >= 0x60 && virtualKey <= 0x6F) || (virtualKey >= 0xBA && virtualKey <= 0xE2);
}

// A keypad key with Alt alone is a digit of a character the console composes and hands over
// with the release of Alt, as the PC's keyboard does: the key itself means nothing.
bool isKeypadDigitWithAlt(const KeyRecord& r) {
    if (!altHeld(r) || ctrlHeld(r)) return false;
    constexpr uint16_t numpad0 = 0x60, numpad9 = 0x69, clear = 0x0C;
    if (r.virtualKey >= numpad0 && r.virtualKey <= numpad9) return true;
    const bool keypadCursorKey =
        r.virtualKey == clear || r.virtualKey == vk::insert || (r.virtualKey >= vk::pageUp && r.virtualKey <= vk::down);
    return keypadCursorKey && r.scanCode != 0 && !held(r, controlKey::enhancedKey);
}

std::optional<Meaning> meaningOf(const KeyRecord& r) {
    if (isKeypadDigitWithAlt(r)) return std::nullopt;
    if (const KeyRow* row = rowOf(r.virtualKey)) return tableMeaning(*row, r);
    if (r.character != 0) return characterMeaning(r);
    if (!isPcKey(r.virtualKey)) return std::nullopt;
    const uint8_t makeCode = r.scanCode != 0 && r.scanCode < 0x80 ? static_cast<uint8_t>(r.scanCode) : scan::unassigned;
    return otherKey(makeCode);
}

uint32_t keyIdentity(const KeyRecord& r) { return static_cast<uint32_t>(r.virtualKey) << 16 | r.scanCode; }

std::optional<ControlKey> controlKeyOf(const KeyRecord& r) {
    if (r.virtualKey == vk::cancel) return ControlKey::ctrlBreak;
    if (r.character == controlCharacterC) return ControlKey::ctrlC;
    return std::nullopt;
}

std::size_t repetitions(const KeyRecord& r) { return std::clamp<std::size_t>(r.repeatCount, 1, KeyBuffer::capacity); }

}  // namespace

std::vector<PcKey> KeyRecordTranslator::translate(const KeyRecord& record) {
    if (isLowSurrogate(record.character) && !record.keyDown) return {};
    if (record.keyDown && isHighSurrogate(record.character)) {
        highSurrogate_ = record.character;
        return {};
    }
    return record.keyDown ? press(record) : release(record);
}

std::vector<PcKey> KeyRecordTranslator::press(const KeyRecord& record) {
    KeyRecord r = record;
    if (isLowSurrogate(r.character)) {
        // A character beyond the BMP has no code page 437 byte: one key without an action.
        const bool whole = highSurrogate_ != 0;
        highSurrogate_ = 0;
        if (!whole) return {};
        r.character = 0xFFFD;
    }
    highSurrogate_ = 0;
    const std::optional<Meaning> meaning = meaningOf(r);
    if (!meaning) return {};
    const KeyPress press{
        .makeCode = meaning->makeCode, .ctrl = ctrlHeld(r) || meaning->ctrl, .alt = altHeld(r), .shift = shiftHeld(r)};
    std::size_t count = repetitions(r);
    if (const auto key = controlKeyOf(r)) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (!isTwinOfEvent(*key)) ++kept;
        count = kept;
        if (count == 0) return {};
    }
    held_[keyIdentity(r)] = press;
    return std::vector<PcKey>(count, PcKey{press, meaning->bios});
}

std::vector<PcKey> KeyRecordTranslator::release(const KeyRecord& record) {
    std::vector<PcKey> keys;
    const auto found = held_.find(keyIdentity(record));
    if (found != held_.end()) {
        KeyPress press = found->second;
        held_.erase(found);
        press.released = true;
        keys.push_back({press, std::nullopt});
    }
    // A character made with Alt and the keypad arrives with the release of Alt.
    if (record.virtualKey == vk::menu && record.character != 0) {
        const auto byte = glyphByte(record.character);
        const KeyPress typed{.makeCode = scan::alt, .released = true};
        keys.push_back({typed, byte ? BiosKey{*byte, 0} : BiosKey{0, scan::unassigned}});
    }
    return keys;
}

bool KeyRecordTranslator::isTwinOfEvent(ControlKey key) {
    Twins& twins = twins_[static_cast<std::size_t>(key)];
    if (twins.eventsUnmatched > 0) {
        --twins.eventsUnmatched;
        return true;
    }
    ++twins.recordsUnmatched;
    return false;
}

std::vector<PcKey> KeyRecordTranslator::controlEvent(ControlKey key) {
    Twins& twins = twins_[static_cast<std::size_t>(key)];
    if (twins.recordsUnmatched > 0) {
        --twins.recordsUnmatched;
        return {};
    }
    ++twins.eventsUnmatched;
    return {PcKey{KeyPress{.makeCode = breakKey.makeCode, .ctrl = true}, breakKey.bios}};
}

}  // namespace velmorique
