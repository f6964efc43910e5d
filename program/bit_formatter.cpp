#include "program/bit_formatter.h"

#include <bit>
#include <cstring>

namespace velmorique {

namespace {

// The eight digits of a byte, its highest bit first, as eight bytes in memory order.
uint64_t digitsOfByte(uint8_t byte) {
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
}

// The formatter works on values of its own, kept in registers: the mask, the index, and
// the line with every digit in the place where it will be read (bit i of the low group at
// column 17 - i, of the high group at 16 - i, the blank between). The line is laid out
// whole at the start, since a digit depends on nothing but the value and its bit; each
// step then counts one more digit as written. Which part of the line is bitsText and
// which resultText follows from how many digits are written and whether the low group is
// complete. The program state receives them before any check point that has something to
// do, and at the end, so whatever a check point can observe is exactly what the steps
// have done so far.
struct Progress {
    bool started = false;  // the first step has emptied bitsText
    int digits = 0;        // digits written, bit 0 upward
    bool lowGroupDone = false;
};

void storeProgress(ProgramState& s, int32_t mask, float bitIndex, const char* line, Progress p) {
    s.mask = mask;
    s.bitIndex = bitIndex;
    if (!p.started) return;
    if (p.lowGroupDone) {
        const int high = p.digits - 8;
        s.bitsText.assign(std::string_view(line + 8 - high, static_cast<std::size_t>(high)));
        s.resultText.assign(std::string_view(line + 8, 9));
    } else {
        s.bitsText.assign(std::string_view(line + 17 - p.digits, static_cast<std::size_t>(p.digits)));
    }
}

[[gnu::noinline]] void storeAndCheck(ProgramState& s, RunHooks& run, int32_t mask, float bitIndex, const char* line,
                                     Progress p) {
    storeProgress(s, mask, bitIndex, line, p);
    run.checkpoint();
}

}  // namespace

void formatBits(ProgramState& s, RunHooks& run) {
    const int32_t value = s.value;
    char line[17];
    const uint64_t high = digitsOfByte(static_cast<uint8_t>(value >> 8)),
                   low = digitsOfByte(static_cast<uint8_t>(value));
    std::memcpy(line, &high, 8);
    line[8] = ' ';
    std::memcpy(line + 9, &low, 8);
    Progress p;
    int32_t mask = s.mask;
    float bitIndex = s.bitIndex;
    const auto checkpoint = [&] {
        if (run.waiting()) [[unlikely]] {
            storeAndCheck(s, run, mask, bitIndex, line, p);
        }
    };
    checkpoint();
    mask = 0;
    bitIndex = 0;
    p.started = true;
    // The counted loop on the single-precision index: 0, 1, ..., 15, each exact, compared
    // with 15 before each pass. Counted in an integer it unrolls, and every index, mask
    // and digit place becomes a constant.
#pragma GCC unroll 16
    for (int pass = 0; pass <= 15; ++pass) {
        bitIndex = static_cast<float>(pass);
        checkpoint();
        mask = static_cast<int32_t>(1) << pass;
        checkpoint();
        ++p.digits;  // the digit of mask & value, in front of the group under construction
        checkpoint();
        if (pass == 7) p.lowGroupDone = true;  // the blank and the low group: resultText
    }
    bitIndex = 16;
    checkpoint();
    // bitsText (bits 15..8) in front of the old resultText: the whole line.
    s.mask = mask;
    s.bitIndex = bitIndex;
    s.bitsText.assign(std::string_view(line, 8));
    s.resultText.assign(std::string_view(line, 17));
}

}  // namespace velmorique
