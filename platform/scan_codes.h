#pragma once
// The key vocabulary the core and the back ends both speak, the one place it is written as
// numbers: the PC keyboard's scan codes and the ASCII control codes a key types. A key's
// scan code is also the make code the keyboard watch sees for it. The BIOS reports the
// combinations with Ctrl below as keys of their own, and the separate cursor block with
// character E0h (extendedPrefix) before the scan code. The codes of the modified keys the
// core has no name for (Shift+F1, Ctrl+Up, Alt+Left...) are written only in the PC's key
// table (platform/shared/pc_keys.cpp).
#include <cstdint>
#include <string_view>

namespace velmorique {

namespace scan {
inline constexpr uint8_t escape = 0x01;
inline constexpr uint8_t digit1 = 0x02;  // 1 to 9 follow in order
inline constexpr uint8_t digit0 = 0x0B;
inline constexpr uint8_t minus = 0x0C;
inline constexpr uint8_t equals = 0x0D;
inline constexpr uint8_t backspace = 0x0E;
inline constexpr uint8_t tab = 0x0F;
inline constexpr uint8_t q = 0x10;  // the top letter row, q to p
inline constexpr uint8_t enter = 0x1C;
inline constexpr uint8_t ctrl = 0x1D;
inline constexpr uint8_t a = 0x1E;  // the middle letter row, a to l
inline constexpr uint8_t leftShift = 0x2A;
inline constexpr uint8_t z = 0x2C;  // the bottom letter row, z to m
inline constexpr uint8_t comma = 0x33;
inline constexpr uint8_t period = 0x34;
inline constexpr uint8_t slash = 0x35;
inline constexpr uint8_t rightShift = 0x36;
inline constexpr uint8_t printScreen = 0x37;
inline constexpr uint8_t alt = 0x38;
inline constexpr uint8_t space = 0x39;
inline constexpr uint8_t capsLock = 0x3A;
inline constexpr uint8_t f1 = 0x3B;  // F1 to F10 follow in order
inline constexpr uint8_t f10 = 0x44;
inline constexpr uint8_t numLock = 0x45;
inline constexpr uint8_t scrollLock = 0x46;  // Break with Ctrl
inline constexpr uint8_t home = 0x47;
inline constexpr uint8_t up = 0x48;
inline constexpr uint8_t pageUp = 0x49;
inline constexpr uint8_t left = 0x4B;
inline constexpr uint8_t right = 0x4D;
inline constexpr uint8_t end = 0x4F;
inline constexpr uint8_t down = 0x50;
inline constexpr uint8_t pageDown = 0x51;
inline constexpr uint8_t insert = 0x52;
inline constexpr uint8_t del = 0x53;
inline constexpr uint8_t ctrlPrintScreen = 0x72;
inline constexpr uint8_t ctrlLeft = 0x73;
inline constexpr uint8_t ctrlRight = 0x74;
inline constexpr uint8_t ctrlEnd = 0x75;
inline constexpr uint8_t ctrlPageDown = 0x76;
inline constexpr uint8_t ctrlHome = 0x77;
inline constexpr uint8_t f11 = 0x85;
inline constexpr uint8_t f12 = 0x86;
// A key with a scan code of no key table: a modified key the PC has no code for.
inline constexpr uint8_t unassigned = 0xFF;

inline constexpr uint8_t functionKey(int n) { return static_cast<uint8_t>(n <= 10 ? f1 + n - 1 : f11 + n - 11); }
}  // namespace scan

// The ASCII control codes the keys and the redirected bytes carry.
namespace ascii {
inline constexpr uint8_t nul = 0x00;
inline constexpr uint8_t backspace = 0x08;
inline constexpr uint8_t tab = 0x09;
inline constexpr uint8_t carriageReturn = 0x0D;
inline constexpr uint8_t escape = 0x1B;
inline constexpr uint8_t fileSeparator = 0x1C;    // Ctrl+backslash
inline constexpr uint8_t groupSeparator = 0x1D;   // Ctrl+]
inline constexpr uint8_t recordSeparator = 0x1E;  // Ctrl+^
inline constexpr uint8_t unitSeparator = 0x1F;    // Ctrl+_
inline constexpr uint8_t space = 0x20;            // the first printable character
inline constexpr uint8_t del = 0x7F;

// The control code a letter types with Ctrl held.
inline constexpr uint8_t ctrl(char letter) { return static_cast<uint8_t>(letter & 0x1F); }
inline constexpr bool isControl(uint8_t c) { return c < space; }
}  // namespace ascii

// The character code the enhanced keyboard gives the separate cursor block's keys, and the
// other one its extended services may give an extended key.
inline constexpr uint8_t extendedPrefix = 0xE0;
inline constexpr uint8_t otherExtendedPrefix = 0xF0;

// The usual scan code of the key that types an ASCII character, for back ends that receive
// characters rather than key positions.
inline uint8_t scanCodeOf(uint8_t c) {
    constexpr std::string_view topRow = "qwertyuiop";
    constexpr std::string_view middleRow = "asdfghjkl";
    constexpr std::string_view bottomRow = "zxcvbnm";
    if (c >= ascii::ctrl('A') && c <= ascii::ctrl('Z') && c != ascii::backspace && c != ascii::tab &&
        c != ascii::carriageReturn)
        c = static_cast<uint8_t>(c + 'a' - 1);  // Ctrl+letter
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    if (const auto i = topRow.find(static_cast<char>(c)); i != std::string_view::npos)
        return static_cast<uint8_t>(scan::q + i);
    if (const auto i = middleRow.find(static_cast<char>(c)); i != std::string_view::npos)
        return static_cast<uint8_t>(scan::a + i);
    if (const auto i = bottomRow.find(static_cast<char>(c)); i != std::string_view::npos)
        return static_cast<uint8_t>(scan::z + i);
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(scan::digit1 + (c - '1'));
    switch (c) {
        case '0': return scan::digit0;
        case '-': return scan::minus;
        case '+':
        case '=': return scan::equals;
        case ascii::backspace: return scan::backspace;
        case ascii::tab: return scan::tab;
        case ascii::carriageReturn: return scan::enter;
        case ascii::escape: return scan::escape;
        case ' ': return scan::space;
        case ',': return scan::comma;
        case '.': return scan::period;
        default: return scan::slash;
    }
}

// The scan code a glyph typed as text comes with: its key's usual one for printable
// ASCII, 0 for any other byte, as the PC's Alt with the keypad gives it, so that it is
// never taken for a control character or (E0h, F0h) for the prefix of an extended key.
inline uint8_t typedGlyphScanCode(uint8_t c) { return c >= ascii::space && c < ascii::del ? scanCodeOf(c) : 0; }

}  // namespace velmorique
