/*
 * Checks that integer lines taken whole from read-ahead input give the same results as reading a
 * byte at a time. matchPlainIntegerLine is tried alone on a table of buffers; then runBatch drives
 * whole redirected runs on a simulated platform and condenses each into an Outcome. Runs that
 * differ in the buffered flag must give equal Outcomes, for random input from randomLine, with the
 * output failing part-way, and on a cga display.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "program/batch_lane.h"
#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

namespace {

struct Outcome {
    int status;
    std::string output;
    // An empty or too large entry can end a run with input left over, so the offset must agree as
    // well as the output.
    std::size_t consumed;
    std::string entry, result, bits;
    int32_t value;
    bool operator==(const Outcome&) const = default;
};

// A redirected run, with the input read ahead (the lane may apply) or a byte at a time (never).
Outcome runBatch(const std::string& input, bool buffered, std::optional<std::size_t> failAt = std::nullopt,
                 AdapterClass adapter = AdapterClass::vga) {
    SimPlatform sim;
    sim.setDisplay(adapter, 3, 25, 80);
    sim.inputIsConsole = sim.outputIsConsole = false;
    sim.input = input;
    sim.inputBuffered = buffered;
    sim.output.failAt = failAt;
    Program program(sim);
    const int status = program.run();
    const ProgramState& s = program.programState();
    // The texts are copied out because the Program holding them is destroyed on return; the values
    // follow the member order of Outcome.
    return {status, sim.output.bytes, sim.inputConsumed(), std::string(s.entryText.view()),
            std::string(s.resultText.view()), std::string(s.bitsText.view()), s.value};
}

std::string randomLine(std::mt19937& rng) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    static const char* shapes[] = {"7", "-42", "+5", "-0", "2147483647", "-2147483648", "2147483648", "-2147483649",
                                   "9999999999", "12345678901", "0000000001", "1,2", "\"3\"", "1 2", "1.5", "&HFF",
                                   "- 5", "", "12%", "abc", "007"};
    std::string line(pick(3), '\n');
    line += std::string(pick(3) == 0 ? pick(250) : pick(3), ' ');
    // One line in four holds a random number: rng() yields 0 to 4294967295, so the subtraction
    // spans exactly -2147483648 to 2147483647. The 21 below is the length of shapes and must
    // change with it.
    if (pick(4) == 0) line += std::to_string(static_cast<int64_t>(rng()) - 2147483648LL);
    else line += shapes[pick(21)];
    line += std::string(pick(4), ' ');
    if (pick(40) == 0) line += "\t9";
    return line + "\r";
}

}  // namespace

TEST(BatchLane, TakesOnlyPlainIntegerLines) {
    struct Case {
        std::string buffered;
        bool taken;
        int32_t value;
    };
    // The last two rows differ in length: 251 blanks and 5 digits make 256 characters and are
    // refused, 245 and 5 make 250 and are taken.
    const Case cases[] = {
        {"7\r", true, 7},           {"\n\n  -42  \r\n", true, -42}, {"+5\r", true, 5},
        {"-0\r", true, 0},          {"2147483647\r", true, 2147483647}, {"-2147483648\r", true, INT32_MIN},
        {"2147483648\r", false, 0}, {"12345678901\r", false, 0},    {"7", false, 0},  // no CR buffered yet
        {"1 2\r", false, 0},        {"1,2\r", false, 0},            {"\r", false, 0}, {"- 5\r", false, 0},
        {std::string(251, ' ') + "12345\r", false, 0},  // longer than an entry can be
        {std::string(245, ' ') + "12345\r", true, 12345},
    };
    for (const Case& c : cases) {
        const auto line = matchPlainIntegerLine(c.buffered);
        EXPECT_EQ(line.has_value(), c.taken) << c.buffered;
        // The 0 in refused rows is a filler and is not compared.
        if (line && c.taken) {
            EXPECT_EQ(line->value, c.value);
        }
    }
}

TEST(BatchLane, SameBytesStateAndOffsetAsTheOrdinaryWay) {
    std::mt19937 rng(7);
    for (int run = 0; run < 300; ++run) {
        std::string input;
        const int lines = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < lines; ++i) input += randomLine(rng);
        if (rng() % 3 == 0) input += "\n\r";  // an empty entry ends the run
        const Outcome ordinary = runBatch(input, false);
        ASSERT_EQ(runBatch(input, true), ordinary) << input;
        // The + 1 allows an offset just past the last byte, and keeps the modulus above zero if
        // the output is empty.
        const std::size_t failAt = rng() % (ordinary.output.size() + 1);
        ASSERT_EQ(runBatch(input, true, failAt), runBatch(input, false, failAt)) << input << " failing at " << failAt;
    }
}

TEST(BatchLane, OlderDisplayClassesKeepTheirBorderWrites) {
    const std::string input = "5\r\n6\r\n\r\n";
    EXPECT_EQ(runBatch(input, true, std::nullopt, AdapterClass::cga), runBatch(input, false, std::nullopt, AdapterClass::cga));
}
