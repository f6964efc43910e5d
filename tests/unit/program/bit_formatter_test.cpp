#include <gtest/gtest.h>

#include "foundation/run_hooks.h"
#include "program/bit_formatter.h"

using namespace velmorique;

namespace {
// Keeps the attention word raised, so every check point comes through and is counted.
struct RaisedWord {
    Attention word;
    RaisedWord() { word.raise(Attention::input); }
};

struct CountingHooks : RaisedWord, RunHooks {
    int checkpoints = 0;
    CountingHooks() : RunHooks(word) {}
    void takeCheckpoint() override { ++checkpoints; }
    void endOnBreak() override { throw 0; }
};
}  // namespace

TEST(BitFormatter, Table) {
    struct Case {
        int32_t value;
        const char* line;
    };
    const Case cases[] = {
        {0, "00000000 00000000"},      {1, "00000000 00000001"},      {255, "00000000 11111111"},
        {256, "00000001 00000000"},    {1000, "00000011 11101000"},   {32767, "01111111 11111111"},
        {32768, "10000000 00000000"},  {65535, "11111111 11111111"},  {65536, "00000000 00000000"},
        {65537, "00000000 00000001"},  {-1, "11111111 11111111"},     {-2, "11111111 11111110"},
        {-32768, "10000000 00000000"}, {-65536, "00000000 00000000"}, {2147483647, "11111111 11111111"},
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
