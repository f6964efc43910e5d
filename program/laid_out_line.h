#pragma once
// The formatter's two texts held as the line they end as. The line is laid out whole from
// the value's two bytes at the start, and a step only counts what it has added, instead of
// putting its digit in front of bitsText by a concatenation that moves the whole text.
//
// Why it gives what the steps give. A step's digit depends on nothing but the value and
// its bit, and lands in a place of the finished line that never changes afterwards: bit i
// of the low group at column 17 - i, bit i of the high group at column 16 - i, the blank
// at column 9 between. So what the steps have built at any moment is a slice of that line,
// fixed by how far they have come:
//   - before the first step: the texts the previous conversion left, untouched;
//   - d digits of the low group written: bitsText is the last d characters of the line,
//     resultText untouched;
//   - the low group closed and h digits of the high group written: bitsText is the h
//     characters before the blank, resultText the blank and the low group;
//   - the groups joined: bitsText is the high group, resultText the whole line.
// storeTexts writes exactly the slices of the moment into the program state, and
// storeJoinedGroups those of the end. The formatter calls storeTexts before every check
// point that has something to do, the only place where anything else can look at the
// program state while the steps run, and storeJoinedGroups at the end; so whatever can be
// observed, then and afterwards, is what the steps, one text operation each, would have
// left there. The texts are at most 17 bytes, within a Text's own storage, so neither way
// can fail.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "program/program_state.h"

namespace velmorique {

// The finished line: the high byte's digits, a blank, the low byte's, highest bit first.
inline void layOutLine(int32_t value, char (&line)[17]) {
    // The eight digits of a byte, its highest bit first, as eight bytes in memory order.
    const auto digitsOfByte = [](uint8_t byte) {
        constexpr uint64_t ones = 0x0101010101010101u;
        if constexpr (std::endian::native == std::endian::little) {
            // Byte i of the copies keeps bit 7 - i; adding 7Fh sets a kept bit's byte's top bit.
            const uint64_t kept = (byte * ones) & 0x0102040810204080u;
            return (((kept + ones * 0x7F) >> 7) & ones) + ones * '0';
        } else {
            uint64_t digits = 0;
            for (int bit = 0; bit < 8; ++bit) digits |= uint64_t{'0' + ((byte >> bit) & 1u)} << (8 * bit);
            return digits;
        }
    };
    const uint64_t high = digitsOfByte(static_cast<uint8_t>(value >> 8)),
                   low = digitsOfByte(static_cast<uint8_t>(value));
    std::memcpy(line, &high, 8);
    line[8] = ' ';
    std::memcpy(line + 9, &low, 8);
}

// How far the steps have built bitsText and resultText, the slices of the laid-out line
// they are. Twelve bytes, taken by value: the formatter keeps them in registers, and a step
// is a constant there.
class LaidOutTexts {
public:
    // bitsText = the empty text.
    void emptyBitsText() { started_ = true; }
    // bitsText = the digit of the next bit, then bitsText.
    void prependDigit() { ++digits_; }
    // resultText = " " + bitsText, then bitsText = the empty text.
    void closeLowGroup() { lowGroupClosed_ = true; }

    // Brings state.bitsText and state.resultText to what the steps so far have made them.
    friend void storeTexts(ProgramState& s, const char (&line)[17], LaidOutTexts texts) {
        if (!texts.started_) return;
        if (texts.lowGroupClosed_) {
            const int high = texts.digits_ - 8;
            s.bitsText.assign(std::string_view(line + 8 - high, static_cast<std::size_t>(high)));
            s.resultText.assign(std::string_view(line + 8, 9));
        } else {
            const int low = texts.digits_;
            s.bitsText.assign(std::string_view(line + 17 - low, static_cast<std::size_t>(low)));
        }
    }

private:
    bool started_ = false;
    int digits_ = 0;  // digits written, bit 0 upward
    bool lowGroupClosed_ = false;
};

// The last step, resultText = bitsText + resultText, with the texts it leaves stored.
inline void storeJoinedGroups(ProgramState& s, const char (&line)[17]) {
    s.bitsText.assign(std::string_view(line, 8));
    s.resultText.assign(std::string_view(line, 17));
}

}  // namespace velmorique
