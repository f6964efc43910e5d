#include "platform/shared/pc_keys.h"

#include <array>

namespace velmorique::pcKeys {

namespace {

struct Row {
    Key key;
    Meaning alone;
    Meaning withShift;
    Meaning withCtrl;
    Meaning withAlt;
    bool changesOnlyWithCtrl;  // a shift, lock or system key: the rest are flags of the press
};

constexpr Meaning pair(uint8_t makeCode, uint8_t character, uint8_t scanCode) {
    return {makeCode, BiosKey{character, scanCode}};
}
constexpr Meaning watchOnly(uint8_t makeCode) { return {makeCode, std::nullopt}; }

// A key of the separate cursor block: E0h with its scan code alone and with Shift, E0h with
// a code of its own with Ctrl, 0 with another with Alt.
constexpr Row cursorKey(Key key, uint8_t scanCode, uint8_t withCtrl, uint8_t withAlt) {
    const Meaning alone = pair(scanCode, extendedPrefix, scanCode);
    return {key, alone, alone, pair(scanCode, extendedPrefix, withCtrl), pair(scanCode, 0, withAlt), false};
}

// A function key: 0 with a code of its own for each of the four.
constexpr Row functionKey(Key key, uint8_t makeCode, uint8_t alone, uint8_t shift, uint8_t ctrl, uint8_t alt) {
    return {key,  pair(makeCode, 0, alone), pair(makeCode, 0, shift), pair(makeCode, 0, ctrl), pair(makeCode, 0, alt),
            false};
}

// Enter, Backspace, Tab, Esc: a character with the key's scan code, or 0 with a code.
constexpr Row characterKey(Key key, uint8_t scanCode, uint16_t alone, uint16_t shift, uint16_t ctrl, uint16_t alt) {
    const auto of = [scanCode](uint16_t word) {
        return pair(scanCode, static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8));
    };
    return {key, of(alone), of(shift), of(ctrl), of(alt), false};
}

constexpr Row systemKey(Key key, Meaning alone, Meaning withCtrl) { return {key, alone, alone, withCtrl, alone, true}; }

// In the order of Key. The pairs are written as the BIOS's key words (scan code high,
// character low) where the key types a character.
// clang-format off
constexpr std::array<Row, keyCount> rows{{
    //        key            scan code           Ctrl               Alt
    cursorKey(Key::up,       scan::up,           0x8D,              0x98),
    cursorKey(Key::down,     scan::down,         0x91,              0xA0),
    cursorKey(Key::left,     scan::left,         scan::ctrlLeft,    0x9B),
    cursorKey(Key::right,    scan::right,        scan::ctrlRight,   0x9D),
    cursorKey(Key::home,     scan::home,         scan::ctrlHome,    0x97),
    cursorKey(Key::end,      scan::end,          scan::ctrlEnd,     0x9F),
    cursorKey(Key::pageUp,   scan::pageUp,       0x84,              0x99),
    cursorKey(Key::pageDown, scan::pageDown,     scan::ctrlPageDown, 0xA1),
    cursorKey(Key::insert,   scan::insert,       0x92,              0xA2),
    cursorKey(Key::del,      scan::del,          0x93,              0xA3),
    //          key       make code  alone       Shift  Ctrl  Alt
    functionKey(Key::f1,  0x3B,      scan::f1,   0x54,  0x5E, 0x68),
    functionKey(Key::f2,  0x3C,      0x3C,       0x55,  0x5F, 0x69),
    functionKey(Key::f3,  0x3D,      0x3D,       0x56,  0x60, 0x6A),
    functionKey(Key::f4,  0x3E,      0x3E,       0x57,  0x61, 0x6B),
    functionKey(Key::f5,  0x3F,      0x3F,       0x58,  0x62, 0x6C),
    functionKey(Key::f6,  0x40,      0x40,       0x59,  0x63, 0x6D),
    functionKey(Key::f7,  0x41,      0x41,       0x5A,  0x64, 0x6E),
    functionKey(Key::f8,  0x42,      0x42,       0x5B,  0x65, 0x6F),
    functionKey(Key::f9,  0x43,      0x43,       0x5C,  0x66, 0x70),
    functionKey(Key::f10, 0x44,      scan::f10,  0x5D,  0x67, 0x71),
    functionKey(Key::f11, 0x57,      scan::f11,  0x87,  0x89, 0x8B),
    functionKey(Key::f12, 0x58,      scan::f12,  0x88,  0x8A, 0x8C),
    //            key             scan code        alone   Shift   Ctrl    Alt
    characterKey(Key::enter,     scan::enter,     0x1C0D, 0x1C0D, 0x1C0A, 0x1C00),
    characterKey(Key::backspace, scan::backspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00),
    characterKey(Key::tab,       scan::tab,       0x0F09, 0x0F00, 0x9400, 0xA500),
    characterKey(Key::escape,    scan::escape,    0x011B, 0x011B, 0x011B, 0x0100),
    //         key               alone                         Ctrl
    systemKey(Key::pause,       pause,                        ctrlBreak),
    systemKey(Key::scrollLock,  watchOnly(scan::scrollLock),  ctrlBreak),
    systemKey(Key::numLock,     watchOnly(scan::numLock),     pause),
    systemKey(Key::printScreen, watchOnly(scan::printScreen), printerEcho),
    systemKey(Key::capsLock,    watchOnly(scan::capsLock),    watchOnly(scan::capsLock)),
    systemKey(Key::leftShift,   watchOnly(scan::leftShift),   watchOnly(scan::leftShift)),
    systemKey(Key::rightShift,  watchOnly(scan::rightShift),  watchOnly(scan::rightShift)),
    systemKey(Key::ctrl,        watchOnly(scan::ctrl),        watchOnly(scan::ctrl)),
    systemKey(Key::alt,         watchOnly(scan::alt),         watchOnly(scan::alt)),
}};
// clang-format on

constexpr bool inKeyOrder() {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<std::size_t>(rows[i].key) != i) return false;
    return true;
}
static_assert(inKeyOrder(), "a row for each key, in the order of Key");

struct ControlByte {
    uint8_t byte;
    Meaning meaning;
};
constexpr ControlByte requestBytes[] = {
    {ascii::ctrl('P'), printerEcho},
    {ascii::ctrl('S'), pause},
};

// The scan codes the BIOS gives Alt with the digit row and the - and = keys.
constexpr uint8_t altDigit1 = 0x78;
constexpr uint8_t altDigit0 = 0x81, altMinus = 0x82, altEquals = 0x83;

bool isLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

Meaning meaningOf(Key key, Held held) {
    const Row& row = rows[static_cast<std::size_t>(key)];
    if (row.changesOnlyWithCtrl) return held.ctrl ? row.withCtrl : row.alone;
    if (held.alt) return row.withAlt;
    if (held.ctrl) return row.withCtrl;
    return held.shift ? row.withShift : row.alone;
}

Meaning keypadForm(Meaning m) {
    if (m.bios && m.bios->character == extendedPrefix) m.bios->character = 0;
    return m;
}

Meaning withAlt(uint8_t character, uint8_t makeCode) {
    if (isLetter(character)) return pair(makeCode, 0, scanCodeOf(character));
    if (character >= '1' && character <= '9')
        return pair(makeCode, 0, static_cast<uint8_t>(altDigit1 + character - '1'));
    switch (character) {
        case '0': return pair(makeCode, 0, altDigit0);
        case '-': return pair(makeCode, 0, altMinus);
        case '=': return pair(makeCode, 0, altEquals);
        default: return otherKey(makeCode);
    }
}

std::optional<Meaning> requestOfControlByte(uint8_t byte) {
    for (const ControlByte& c : requestBytes)
        if (c.byte == byte) return c.meaning;
    return std::nullopt;
}

std::optional<Meaning> watchKeyOfControlByte(uint8_t byte) {
    if (byte == breakByte) return ctrlBreak;
    return requestOfControlByte(byte);
}

}  // namespace velmorique::pcKeys
