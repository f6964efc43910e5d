#include "program/bit_formatter.h"

namespace velmorique {

namespace {

// The formatter works on values of its own, kept in registers: the mask, the index, and
// the line with every digit written straight into the place where it will be read (bit i
// of the low group at column 17 - i, of the high group at 16 - i, the blank between).
// Which part of the line is bitsText and which resultText follows from how many digits
// are written and whether the low group is complete. The program state receives them
// before any check point that has something to do, and at the end, so whatever a check
// point can observe is exactly what the steps have done so far.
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
    char line[17];
    line[8] = ' ';
    Progress p;
    int32_t mask = s.mask;
    float bitIndex = s.bitIndex;
    const int32_t value = s.value;
    const auto checkpoint = [&] {
        if (run.waiting()) [[unlikely]] storeAndCheck(s, run, mask, bitIndex, line, p);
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
        // The new digit goes in front of the group under construction.
        line[pass < 8 ? 16 - pass : 15 - pass] = (mask & value) != 0 ? '1' : '0';
        ++p.digits;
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
