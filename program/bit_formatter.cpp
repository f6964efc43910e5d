#include "program/bit_formatter.h"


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

}  // namespace velmorique
