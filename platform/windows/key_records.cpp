#include "platform/windows/key_records.h"

#include <algorithm>
#include <optional>

#include "platform/scan_codes.h"
#include "platform/shared/cp437.h"

namespace velmorique {

namespace {

using pcKeys::Key;
using pcKeys::Meaning;
using pcKeys::otherKey;

// The keys of the PC's key table by virtual-key code. Every other key types its character
// (characterMeaning). Ctrl+Break has a virtual-key code of its own (keyOf).
constexpr VirtualKeyName virtualKeys[] = {
    {vk::up, Key::up},
    {vk::down, Key::down},
    {vk::left, Key::left},
    {vk::right, Key::right},
    {vk::home, Key::home},
    {vk::end, Key::end},
    {vk::pageUp, Key::pageUp},
    {vk::pageDown, Key::pageDown},
    {vk::insert, Key::insert},
    {vk::del, Key::del},
    {vk::f1, pcKeys::functionKey(1)},
    {vk::f1 + 1, pcKeys::functionKey(2)},
    {vk::f1 + 2, pcKeys::functionKey(3)},
    {vk::f1 + 3, pcKeys::functionKey(4)},
    {vk::f1 + 4, pcKeys::functionKey(5)},
    {vk::f1 + 5, pcKeys::functionKey(6)},
    {vk::f1 + 6, pcKeys::functionKey(7)},
    {vk::f1 + 7, pcKeys::functionKey(8)},
    {vk::f1 + 8, pcKeys::functionKey(9)},
    {vk::f1 + 9, pcKeys::functionKey(10)},
    {vk::f1 + 10, pcKeys::functionKey(11)},
    {vk::f12, pcKeys::functionKey(12)},
    {vk::enter, Key::enter},
    {vk::back, Key::backspace},
    {vk::tab, Key::tab},
    {vk::escape, Key::escape},
    {vk::pause, Key::pause},
    {vk::scrollLock, Key::scrollLock},
    {vk::numLock, Key::numLock},
    {vk::snapshot, Key::printScreen},
    {vk::capsLock, Key::capsLock},
    {vk::shift, Key::rightShift, scan::rightShift},  // the one virtual key, told apart by the scan code
    {vk::shift, Key::leftShift},
    {vk::control, Key::ctrl},
    {vk::menu, Key::alt},
};

bool held(const KeyRecord& r, uint32_t flags) { return (r.controlKeys & flags) != 0; }
bool ctrlHeld(const KeyRecord& r) { return held(r, controlKey::leftCtrl | controlKey::rightCtrl); }
bool altHeld(const KeyRecord& r) { return held(r, controlKey::leftAlt | controlKey::rightAlt); }
bool shiftHeld(const KeyRecord& r) { return held(r, controlKey::shift); }
pcKeys::Held heldIn(const KeyRecord& r) { return {.shift = shiftHeld(r), .ctrl = ctrlHeld(r), .alt = altHeld(r)}; }

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::optional<Key> keyOf(const KeyRecord& r) {
    if (r.virtualKey == vk::cancel) return Key::pause;  // with Ctrl, as the console names it
    for (const VirtualKeyName& k : virtualKeys)
        if (k.virtualKey == r.virtualKey && (k.scanCode == 0 || k.scanCode == r.scanCode)) return k.key;
    return std::nullopt;
}

// The make code of a key that types a character: the record's, else its key's usual one.
uint8_t makeCodeOf(const KeyRecord& r, uint8_t c) {
    return r.scanCode != 0 && r.scanCode < 0x80 ? static_cast<uint8_t>(r.scanCode) : scanCodeOf(c);
}

Meaning tableMeaning(Key key, const KeyRecord& r) {
    pcKeys::Held modifiers = heldIn(r);
    modifiers.ctrl = modifiers.ctrl || r.virtualKey == vk::cancel;
    const Meaning m = pcKeys::meaningOf(key, modifiers);
    // The keypad's cursor keys (Num Lock off) come without the enhanced flag.
    return held(r, controlKey::enhancedKey) ? m : pcKeys::keypadForm(m);
}

// A glyph typed as text comes with the scan code of typedGlyphScanCode.
Meaning typedText(uint8_t byte, uint8_t makeCode) { return {makeCode, BiosKey{byte, typedGlyphScanCode(byte)}}; }

Meaning controlCharacter(uint8_t byte, uint8_t makeCode) {
    if (const auto watched = pcKeys::watchKeyOfControlByte(byte)) return *watched;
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
        if (altOnly) return otherKey(makeCodeOf(r, byte));  // Alt with Ctrl+2, Ctrl+6, Ctrl+-
        return controlCharacter(byte, makeCodeOf(r, byte));
    }
    const auto byte = glyphByte(c);
    const uint8_t makeCode = makeCodeOf(r, byte.value_or(0));
    if (!byte) return otherKey(makeCode);  // no code page 437 byte: dropped with a beep
    if (altOnly) return pcKeys::withAlt(*byte, makeCode);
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
    if (const auto key = keyOf(r)) return tableMeaning(*key, r);
    if (r.character != 0) return characterMeaning(r);
    if (!isPcKey(r.virtualKey)) return std::nullopt;
    const uint8_t makeCode = r.scanCode != 0 && r.scanCode < 0x80 ? static_cast<uint8_t>(r.scanCode) : scan::unassigned;
    return otherKey(makeCode);
}

uint32_t keyIdentity(const KeyRecord& r) { return static_cast<uint32_t>(r.virtualKey) << 16 | r.scanCode; }

std::optional<ControlKey> controlKeyOf(const KeyRecord& r) {
    if (r.virtualKey == vk::cancel) return ControlKey::ctrlBreak;
    if (r.character == pcKeys::breakByte) return ControlKey::ctrlC;
    return std::nullopt;
}

std::size_t repetitions(const KeyRecord& r) { return std::clamp<std::size_t>(r.repeatCount, 1, KeyBuffer::capacity); }

}  // namespace

std::span<const VirtualKeyName> tableVirtualKeys() { return virtualKeys; }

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
    const PcKey key = pcKeys::pressOf(*meaning, heldIn(r));
    std::size_t count = repetitions(r);
    if (const auto control = controlKeyOf(r)) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (!isTwinOfEvent(*control)) ++kept;
        count = kept;
        if (count == 0) return {};
    }
    held_[keyIdentity(r)] = key.press;
    return std::vector<PcKey>(count, key);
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
    return {pcKeys::pressOf(pcKeys::ctrlBreak)};
}

}  // namespace velmorique
