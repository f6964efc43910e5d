#include <gtest/gtest.h>

#include "program/bit_formatter.h"

#include <random>
#include <string>

using namespace velmorique;

namespace {

// The formatter's steps as they read, one text operation each: what they leave.
ProgramState literalSteps(ProgramState s) {
    const Text one("1"), zero("0"), blank(" ");
    s.mask = 0;
    s.bitIndex = 0;
    s.bitsText = Text();
    for (s.bitIndex = 0; s.bitIndex <= 15; s.bitIndex += 1) {
        s.mask = 1 << static_cast<int>(s.bitIndex);
        Text digit = (s.mask & s.value) != 0 ? one : zero;
        digit.assignConcat(digit, s.bitsText);
        s.bitsText = digit;
        if (s.bitIndex == 7) {
            s.resultText.assignConcat(blank, s.bitsText);
            s.bitsText = Text();
        }
    }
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
        state.value = c.value;
        formatBits(state);  // the same state each time: nothing carries over
        EXPECT_EQ(state.resultText.view(), c.line) << c.value;
        EXPECT_EQ(state.bitIndex, 16.0f);
        EXPECT_EQ(state.mask, 32768);
        EXPECT_EQ(state.bitsText.view(), std::string(c.line, 8));
    }
}

// Every pattern of the sixteen bits, under random upper bits, ends as the literal steps
// end, also when the previous conversion left other texts behind: every entry of the
// formatter's byte table in both places.
TEST(BitFormatter, EveryPatternEndsAsTheLiteralStepsEnd) {
    std::mt19937 rng(65536);
    ProgramState state;
    state.bitsText = "leftover";
    state.resultText = "previous result";
    for (uint32_t pattern = 0; pattern <= 0xFFFF; ++pattern) {
        state.value = static_cast<int32_t>((rng() << 16) | pattern);
        const ProgramState expected = literalSteps(state);
        formatBits(state);
        ASSERT_EQ(state, expected) << state.value;
    }
}
