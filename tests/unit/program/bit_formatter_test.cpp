#include <gtest/gtest.h>

#include "foundation/run_hooks.h"
#include "program/bit_formatter.h"

#include <random>
#include <vector>

using namespace velmorique;

namespace {
// Keeps the attention word raised, so every check point comes through and is counted.
struct RaisedWord {
    Attention word;
    RaisedWord() { word.raise(Attention::input); }
};

struct CountingHooks : RaisedWord, RunHooks {
    int checkpoints = 0;
    const ProgramState* watched = nullptr;
    std::vector<ProgramState> seen;  // the state at every check point, when watched
    CountingHooks() : RunHooks(word) {}
    void takeCheckpoint() override {
        ++checkpoints;
        if (watched) seen.push_back(*watched);
    }
    void endOnBreak() override { throw 0; }
};

// Nothing waits at its check points, as in a run without keys or signals.
struct QuietWord {
    Attention word;
};

struct QuietHooks : QuietWord, RunHooks {
    QuietHooks() : RunHooks(word) {}
    void takeCheckpoint() override { throw 0; }
    void endOnBreak() override { throw 0; }
};

// The formatter's steps as they read, one text operation each: what they leave, and the
// state that every check point sees, when asked for.
ProgramState literalSteps(ProgramState s, std::vector<ProgramState>* seen = nullptr) {
    const auto checkpoint = [&] {
        if (seen) seen->push_back(s);
    };
    const Text one("1"), zero("0"), blank(" ");
    checkpoint();
    s.mask = 0;
    s.bitIndex = 0;
    s.bitsText = Text();
    for (s.bitIndex = 0; s.bitIndex <= 15; s.bitIndex += 1) {
        checkpoint();
        s.mask = 1 << static_cast<int>(s.bitIndex);
        checkpoint();
        Text digit = (s.mask & s.value) != 0 ? one : zero;
        digit.assignConcat(digit, s.bitsText);
        s.bitsText = digit;
        checkpoint();
        if (s.bitIndex == 7) {
            s.resultText.assignConcat(blank, s.bitsText);
            s.bitsText = Text();
        }
    }
    checkpoint();
    s.resultText.assignConcat(s.bitsText, s.resultText);
    return s;
}
}  // namespace

TEST(BitFormatter, Table) {
    struct Case {
        int32_t value;
        const char* line;
    };
    const Case cases[] = {
        {0, "00000000 00000000"},         {1, "00000000 00000001"},      {255, "00000000 11111111"},
        {256, "00000001 00000000"},       {1000, "00000011 11101000"},   {32767, "01111111 11111111"},
        {32768, "10000000 00000000"},     {65535, "11111111 11111111"},  {65536, "00000000 00000000"},
        {65537, "00000000 00000001"},     {-1, "11111111 11111111"},     {-2, "11111111 11111110"},
        {-32768, "10000000 00000000"},    {-65536, "00000000 00000000"}, {2147483647, "11111111 11111111"},
        {INT32_MIN, "00000000 00000000"},
    };
    ProgramState state;
    for (const Case& c : cases) {
        CountingHooks hooks;
        state.value = c.value;
        formatBits(state, hooks);  // the same state each time: nothing carries over
        EXPECT_EQ(state.resultText.view(), c.line) << c.value;
        EXPECT_EQ(hooks.checkpoints, 1 + 16 * 3 + 1);  // before every step of every pass
        EXPECT_EQ(state.bitIndex, 16.0f);
        EXPECT_EQ(state.mask, 32768);
        EXPECT_EQ(state.bitsText.view(), std::string(c.line, 8));
    }
}

// Whatever a check point can observe, and what is left at the end, is what the literal
// steps leave there, also when the previous conversion left other texts behind: values
// whose bits take both digits in every place, and random ones.
TEST(BitFormatter, EveryCheckPointSeesTheStateOfTheLiteralSteps) {
    std::vector<int32_t> values = {0, 1, 1000, -1, 0x5A5A, 0xA5A5, 0x00FF, 0xFF00, INT32_MIN, 65537};
    std::mt19937 rng(1016);
    for (int i = 0; i < 200; ++i) values.push_back(static_cast<int32_t>(rng()));
    ProgramState state;
    state.bitsText = "leftover";
    state.resultText = "previous result";
    for (const int32_t value : values) {
        state.value = value;
        std::vector<ProgramState> expected;
        expected.push_back(literalSteps(state, &expected));
        CountingHooks hooks;
        hooks.watched = &state;
        formatBits(state, hooks);
        hooks.seen.push_back(state);
        ASSERT_EQ(hooks.seen.size(), expected.size()) << value;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(hooks.seen[i], expected[i]) << value << " at check point " << i;
    }
}

// With nothing waiting at the check points, every pattern of the sixteen bits, under
// random upper bits, ends as the literal steps end.
TEST(BitFormatter, EveryPatternEndsAsTheLiteralStepsEnd) {
    std::mt19937 rng(65536);
    ProgramState state;
    state.resultText = "previous result";
    QuietHooks hooks;
    for (uint32_t pattern = 0; pattern <= 0xFFFF; ++pattern) {
        state.value = static_cast<int32_t>((rng() << 16) | pattern);
        const ProgramState expected = literalSteps(state);
        formatBits(state, hooks);
        ASSERT_EQ(state, expected) << state.value;
    }
}
