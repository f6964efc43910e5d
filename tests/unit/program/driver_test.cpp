/*
 * Runs the whole program against a simulated platform and checks what reaches the screen, or the
 * output bytes when redirected. A command tail with text in it is converted once and the run ends
 * without waiting for a key; a blank tail leads to the prompt, which repeats until an empty entry
 * or a number that is too large. Keys, tail and redirection have to be set before runProgram,
 * which returns once the run is over.
 */
#include <gtest/gtest.h>

#include "program/program_driver.h"
#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

TEST(Driver, CommandLineNumberOnScreen) {
    SimPlatform sim;
    sim.tail = "  1000  \r";
    EXPECT_EQ(runProgram(sim), 0);
    // 1000 is 3 * 256 + 232, hence 00000011 and 11101000, high byte first.
    EXPECT_EQ(topRows(sim, 5), (std::vector<std::string>{banner, "", "00000011 11101000", "", ""}));
    EXPECT_EQ(colours(sim, 1).substr(0, 70), std::string(70, 'Y'));
    EXPECT_EQ(colours(sim, 3).substr(0, 17), std::string(17, 'W'));
    // Banner, empty line, result and empty line fill rows 1 to 4.
    EXPECT_EQ(sim.cursorRow(), 5);
    EXPECT_EQ(sim.waits(), 0);  // no prompt, no key wait
}

TEST(Driver, CommandLineRedirectedBytes) {
    const std::string expected = bannerBytes + crlf("00000011 11101000") + crlf("");
    for (const char* tail : {"1000\r", "   1000   \r"}) {
        SimPlatform sim;
        sim.outputIsConsole = false;
        sim.tail = tail;
        EXPECT_EQ(runProgram(sim), 0);
        EXPECT_EQ(sim.output.bytes, expected);
        EXPECT_EQ(sim.rowText(1), "");  // nothing reaches the screen
    }
}

TEST(Driver, CommandTextReachesTheReader) {
    struct Case {
        const char* tail;
        const char* line;
    };
    const Case cases[] = {
        {"&hff\r", "00000000 11111111"},  // upper-cased before reading
        {"\t5\r", "00000000 00000101"},   // a tab stays, and the reader passes it
        {"1e3\r", "00000011 11101000"},  {"-1\r", "11111111 11111111"}, {"abc\r", "00000000 00000000"},
    };
    for (const Case& c : cases) {
        SimPlatform sim;
        sim.tail = c.tail;
        EXPECT_EQ(runProgram(sim), 0);
        EXPECT_EQ(sim.rowText(3), c.line) << c.tail;
    }
}

TEST(Driver, InteractiveModeRepeatsUntilAnEmptyEntry) {
    SimPlatform sim;
    redirectBoth(sim, "1000\r\n-2\r\n\r\n");
    EXPECT_EQ(runProgram(sim), 0);
    // Each entry is echoed after its prompt; the empty one adds just a line end, with no result
    // after it.
    const std::string expected = bannerBytes +  //
                                 crlf("Dec...:  1000") + crlf("00000011 11101000") + crlf("") + crlf("Dec...:  -2") +
                                 crlf("11111111 11111110") + crlf("") +  //
                                 crlf("Dec...:  ");
    EXPECT_EQ(sim.output.bytes, expected);
}

TEST(Driver, BlankCommandLineSelectsThePrompt) {
    for (const char* tail : {"\r", "     \r"}) {
        SimPlatform sim;
        sim.tail = tail;
        sim.type("\r");
        EXPECT_EQ(runProgram(sim), 0);
        EXPECT_EQ(topRows(sim, 4), (std::vector<std::string>{banner, "", "Dec...:", ""}));
    }
}

TEST(Driver, ResultNeverShowsAnEarlierCycle) {
    SimPlatform sim;
    sim.type("65535\r1\r\r");
    EXPECT_EQ(runProgram(sim), 0);
    // Each cycle takes three rows, prompt, result and an empty one, so the results stand in rows 4
    // and 7.
    EXPECT_EQ(sim.rowText(4), "11111111 11111111");
    EXPECT_EQ(sim.rowText(7), "00000000 00000001");
}

TEST(Driver, NumberTooLargeEndsWithTheMessage) {
    SimPlatform sim;
    sim.tail = "1E10\r";
    // A number that is too large still ends the run with status 0.
    EXPECT_EQ(runProgram(sim), 0);
    EXPECT_EQ(topRows(sim, 4), (std::vector<std::string>{banner, "", "That number is too large", ""}));
    EXPECT_EQ(colours(sim, 3).substr(0, 24), std::string(24, 'g'));
    EXPECT_EQ(sim.waits(), 0);
}

TEST(Driver, NumberTooLargeAtThePromptEndsTheRun) {
    SimPlatform sim;
    sim.type("99999999999\r5\r");
    EXPECT_EQ(runProgram(sim), 0);
    EXPECT_EQ(topRows(sim, 5),
              (std::vector<std::string>{banner, "", "Dec...:  99999999999", "That number is too large", ""}));
    // The 5 and its CR are still queued.
    EXPECT_EQ(sim.keysLeft(), 2u);  // no further prompt took the rest
}
