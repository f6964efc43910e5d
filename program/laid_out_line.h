#pragma once
// The formatter's line laid out whole from the value's two bytes, instead of built by its
// steps, one digit put in front of bitsText at a time by a concatenation that moves the
// whole text.
//
// Why it gives what the steps give. A step's digit depends on nothing but the value and
// its bit, and lands in a place of the finished line that never changes afterwards: bit i
// of the low group at column 17 - i, bit i of the high group at column 16 - i, the blank
// at column 9 between. No check point stands among the steps (program_driver.cpp says why),
// so nothing can look at the program state while they run, and what is left at the end is
// all there is to get right: bitsText the high group, resultText the whole line, mask and
// bitIndex as the last pass leaves them. The texts are 8 and 17 bytes, within a Text's own
// storage, so storing them cannot fail.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "program/bit_formatter.h"
#include "program/program_state.h"

namespace velmorique {

// The eight digits of every byte, its highest bit first, as eight bytes in memory order.
inline constexpr std::array<std::array<char, 8>, 256> byteDigits = [] {
    std::array<std::array<char, 8>, 256> digits{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit) digits[byte][7 - bit] = static_cast<char>('0' + ((byte >> bit) & 1));
    return digits;
}();

// The finished line: the high byte's digits, a blank, the low byte's.
inline void layOutLine(int32_t value, char (&line)[resultLineLength]) {
    std::memcpy(line, byteDigits[static_cast<uint8_t>(value >> 8)].data(), 8);
    line[8] = ' ';
    std::memcpy(line + 9, byteDigits[static_cast<uint8_t>(value)].data(), 8);
}

// What the steps leave: the last pass's mask and index, the high group, the whole line.
inline void storeFinishedLine(ProgramState& s, const char (&line)[resultLineLength]) {
    s.mask = 32768;
    s.bitIndex = 16;
    s.bitsText.assign(std::string_view(line, 8));
    s.resultText.assign(std::string_view(line, resultLineLength));
}

}  // namespace velmorique
