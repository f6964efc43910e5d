#pragma once
// What the decimal reader and its short-decimal shortcut both go by, so that the two can
// only ever take a text the same way: the blanks, how much of a text is read, and how many
// digits the significand keeps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace velmorique::syntax {

// The characters of a text examined, counted from its first one that is no leading blank
// when the text is this long or longer, from its start otherwise.
inline constexpr std::size_t workingLength = 128;
// Significant digits the significand keeps; later ones are dropped without rounding.
inline constexpr int significandDigits = 19;

// 10^0 to 10^19, every power of ten below 2^64.
inline constexpr std::array<uint64_t, 20> powersOfTen = [] {
    std::array<uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// Membership of the few characters below 21h by a bit each, one test for the set.
constexpr uint64_t bitsOf(std::initializer_list<uint8_t> characters) {
    uint64_t bits = 0;
    for (const uint8_t c : characters) bits |= uint64_t{1} << c;
    return bits;
}
inline constexpr uint64_t leadingBlanks = bitsOf({' ', '\t', '\n'});
inline constexpr uint64_t decimalBlanks = bitsOf({' ', '\t', '\n', '\r'});

// Skipped before a number.
inline bool isLeadingBlank(uint8_t c) { return c <= ' ' && ((leadingBlanks >> c) & 1) != 0; }
// Skipped between the characters of a decimal number, before its suffix included.
inline bool isDecimalBlank(uint8_t c) { return c <= ' ' && ((decimalBlanks >> c) & 1) != 0; }

}  // namespace velmorique::syntax
