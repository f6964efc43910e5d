#include "program/bit_formatter.h"

#include <array>
#include <cstring>

namespace velmorique {

void formatBits(ProgramState& s, RunHooks& run) {
    const Text one("1"), zero("0"), blank(" ");
    run.checkpoint();
    s.mask = 0;
    s.bitIndex = 0;
    s.bitsText = Text();
    // A counted loop on a single-precision index: compared with 15 before each pass.
    for (s.bitIndex = 0; s.bitIndex <= 15; s.bitIndex += 1) {
        run.checkpoint();
        s.mask = static_cast<int32_t>(1) << static_cast<int>(s.bitIndex);
        run.checkpoint();
        s.bitsText = Text::concat((s.mask & s.value) != 0 ? one : zero, s.bitsText);
        run.checkpoint();
        if (s.bitIndex == 7) {
            s.resultText = Text::concat(blank, s.bitsText);
            s.bitsText = Text();
        }
    }
    run.checkpoint();
    s.resultText = Text::concat(s.bitsText, s.resultText);
}

namespace {
// The eight binary digits of every byte, most significant first.
constexpr std::array<std::array<char, 8>, 256> byteDigits = [] {
    std::array<std::array<char, 8>, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int bit = 0; bit < 8; ++bit) table[b][7 - bit] = (b >> bit) & 1 ? '1' : '0';
    return table;
}();
}  // namespace

void formatBitsAtOnce(ProgramState& s) {
    char line[17];
    std::memcpy(line, byteDigits[(s.value >> 8) & 0xFF].data(), 8);
    line[8] = ' ';
    std::memcpy(line + 9, byteDigits[s.value & 0xFF].data(), 8);
    s.mask = 32768;
    s.bitIndex = 16;
    s.bitsText.assign(std::string_view(line, 8));
    s.resultText.assign(std::string_view(line, 17));
}

}  // namespace velmorique
