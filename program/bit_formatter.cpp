#include "program/bit_formatter.h"

#include "program/laid_out_line.h"

namespace velmorique {

namespace {

// The steps keep mask, bitIndex and the texts to themselves while they run; a check point
// that has something to do sees them in the program state first.
[[gnu::noinline]] void storeAndCheck(ProgramState& s, RunHooks& run, int32_t mask, float bitIndex,
                                     const char (&line)[17], LaidOutTexts texts) {
    s.mask = mask;
    s.bitIndex = bitIndex;
    storeTexts(s, line, texts);
    run.checkpoint();
}

}  // namespace

void formatBits(ProgramState& s, RunHooks& run) {
    char line[17];
    layOutLine(s.value, line);
    LaidOutTexts texts;  // bitsText and resultText as the steps build them
    int32_t mask = s.mask;
    float bitIndex = s.bitIndex;
    const auto checkpoint = [&] {
        if (run.waiting()) [[unlikely]] {
            storeAndCheck(s, run, mask, bitIndex, line, texts);
        }
    };
    checkpoint();
    mask = 0;
    bitIndex = 0;
    texts.emptyBitsText();
    // bitIndex takes 0, 1, ..., 15, each exact, and is compared with 15 before each pass.
    // The passes are counted in an integer, so that the compiler unrolls them and every
    // pass's texts and mask are constants.
#pragma GCC unroll 16
    for (int pass = 0; pass <= 15; ++pass) {
        bitIndex = static_cast<float>(pass);
        checkpoint();
        mask = int32_t{1} << pass;
        checkpoint();
        texts.prependDigit();  // "1" if mask & value is not zero, else "0"; laid out at the start
        checkpoint();
        if (bitIndex == 7) texts.closeLowGroup();
    }
    bitIndex = 16;
    checkpoint();
    s.mask = mask;
    s.bitIndex = bitIndex;
    storeJoinedGroups(s, line);  // resultText = bitsText + resultText
}

}  // namespace velmorique
