/*
 * Writes the low 16 bits of state.value as two bytes of binary digits with a blank between, so 5
 * gives 00000000 00000101. One way goes bit by bit from the lowest, with check points between the
 * steps; the other copies four digits at a time and leaves the same values in every field.
 */
#include "converter/bit_formatter.h"

#include <algorithm>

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
        // The low byte is complete: it goes behind the blank, and bitsText starts again for the
        // high one.
        if (s.bitIndex == 7) {
            s.resultText = Text::concat(blank, s.bitsText);
            s.bitsText = Text();
        }
    }
    run.checkpoint();
    s.resultText = Text::concat(s.bitsText, s.resultText);
}

void formatBitsAtOnce(ProgramState& s) {
    static constexpr char nibbles[16][5] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                            "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
    char line[17];
    for (int k = 0; k < 4; ++k) std::copy_n(nibbles[(s.value >> (12 - 4 * k)) & 15], 4, line + 4 * k + (k >= 2 ? 1 : 0));
    line[8] = ' ';
    // What the loop leaves behind: 1 << 15, and the first index past 15.
    s.mask = 32768;
    s.bitIndex = 16;
    s.bitsText.assign(std::string_view(line, 8));
    s.resultText.assign(std::string_view(line, 17));
}

}  // namespace velmorique
