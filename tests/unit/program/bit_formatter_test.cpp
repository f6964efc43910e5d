#include <gtest/gtest.h>

#include "foundation/run_hooks.h"
#include "program/bit_formatter.h"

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

// The formatter's steps as they read, one text operation each, recording the state that
// every check point sees.
std::vector<ProgramState> literalSteps(ProgramState s) {
    std::vector<ProgramState> seen;
    const Text one("1"), zero("0"), blank(" ");
    seen.push_back(s);
    s.mask = 0;
    s.bitIndex = 0;
    s.bitsText = Text();
    for (s.bitIndex = 0; s.bitIndex <= 15; s.bitIndex += 1) {
        seen.push_back(s);
        s.mask = 1 << static_cast<int>(s.bitIndex);
        seen.push_back(s);
        Text digit = (s.mask & s.value) != 0 ? one : zero;
        digit.assignConcat(digit, s.bitsText);
        s.bitsText = digit;
        seen.push_back(s);
        if (s.bitIndex == 7) {
            s.resultText.assignConcat(blank, s.bitsText);
            s.bitsText = Text();
        }
    }
    seen.push_back(s);
    s.resultText.assignConcat(s.bitsText, s.resultText);
    seen.push_back(s);
    return seen;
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
// steps leave there, also when the previous conversion left other texts behind.
TEST(BitFormatter, EveryCheckPointSeesTheStateOfTheLiteralSteps) {
    ProgramState state;
    state.bitsText = "leftover";
    state.resultText = "previous result";
    for (const int32_t value : {0, 1, 1000, -1, 0x5A5A, INT32_MIN, 65537}) {
        state.value = value;
        std::vector<ProgramState> expected = literalSteps(state);
        CountingHooks hooks;
        hooks.watched = &state;
        formatBits(state, hooks);
        hooks.seen.push_back(state);
        ASSERT_EQ(hooks.seen.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(hooks.seen[i], expected[i]) << value << " at check point " << i;
    }
}
