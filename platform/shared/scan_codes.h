#pragma once
// The usual PC scan code of the key that types an ASCII character, for back ends that
// receive characters rather than key positions.
#include <cstdint>
#include <string_view>

namespace velmorique {

inline uint8_t scanCodeOf(uint8_t c) {
    constexpr std::string_view topRow = "qwertyuiop";
    constexpr std::string_view middleRow = "asdfghjkl";
    constexpr std::string_view bottomRow = "zxcvbnm";
    if (c >= 1 && c <= 26 && c != 8 && c != 9 && c != 13) c = static_cast<uint8_t>(c + 'a' - 1);  // Ctrl+letter
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    if (const auto i = topRow.find(static_cast<char>(c)); i != std::string_view::npos)
        return static_cast<uint8_t>(0x10 + i);
    if (const auto i = middleRow.find(static_cast<char>(c)); i != std::string_view::npos)
        return static_cast<uint8_t>(0x1E + i);
    if (const auto i = bottomRow.find(static_cast<char>(c)); i != std::string_view::npos)
        return static_cast<uint8_t>(0x2C + i);
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x02 + (c - '1'));
    switch (c) {
        case '0': return 0x0B;
        case '-': return 0x0C;
        case '+':
        case '=': return 0x0D;
        case 8: return 0x0E;
        case 9: return 0x0F;
        case 13: return 0x1C;
        case 0x1B: return 0x01;
        case ' ': return 0x39;
        case ',': return 0x33;
        case '.': return 0x34;
        default: return 0x35;
    }
}

// The scan code a glyph typed as text comes with: its key's usual one for printable
// ASCII, 0 for any other byte, as the PC's Alt with the keypad gives it, so that it is
// never taken for a control character or (E0h, F0h) for the prefix of an extended key.
inline uint8_t typedGlyphScanCode(uint8_t c) { return c >= 0x20 && c < 0x7F ? scanCodeOf(c) : 0; }

}  // namespace velmorique
