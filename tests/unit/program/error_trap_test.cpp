/*
 * Follows run-time errors to the way each ends a run. With the trap set, the handler writes a
 * message for a number that is too large and ends quietly for error 13, both with status 0. An
 * error before the trap is set, or inside the handler, is untrapped: it is reported with the
 * module name and gives status 255. A failing output device also gives 255, and the last test
 * works on TrapState alone.
 */
#include "program/error_trap.h"

#include <gtest/gtest.h>

#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

TEST(ErrorTrap, HandlerEnds) {
    struct Case {
        const char* tail;
        int status;
        const char* line3;
    };
    const Case cases[] = {
        {"1E10\r", 0, "That number is too large"}, {"40000%\r", 0, ""},  // error 13: silent
    };
    for (const Case& c : cases) {
        SimPlatform sim;
        sim.tail = c.tail;
        EXPECT_EQ(runProgram(sim), c.status);
        EXPECT_EQ(sim.rowText(3), c.line3);
        EXPECT_EQ(sim.waits(), 0);
    }
}

TEST(ErrorTrap, EndOfRedirectedInputAfterALastLine) {
    SimPlatform sim;
    redirectBoth(sim, "5\r\n");
    EXPECT_EQ(runProgram(sim), 0);
    // The second prompt finds no more input, so the output stops right after it, without the line
    // end an empty entry would add.
    EXPECT_EQ(sim.output.bytes, bannerBytes + crlf("Dec...:  5") + crlf("00000000 00000101") + crlf("") + "Dec...:  ");
}

TEST(ErrorTrap, ErrorInsideTheHandlerIsUntrapped) {
    SimPlatform sim;
    sim.tail = "1E10\r";
    sim.ctrlPrintScreen(1);   // the echo is on from the first check point
    // Of the 80 bytes, 6 are left for the message, which is why the screen shows just "That n".
    sim.printer.failAt = 80;  // the banner and its empty line take 74 bytes: fails inside the message
    sim.printer.failure = DeviceCondition::outOfPaper;
    sim.type("x");
    EXPECT_EQ(runProgram(sim), 255);
    EXPECT_EQ(topRows(sim, 7), (std::vector<std::string>{banner, "", "That n", "Out of paper in module VELMORIQUE", "",
                                                         "Press any key to return to system", ""}));
    EXPECT_EQ(sim.keysLeft(), 0u);
}

TEST(ErrorTrap, ErrorBeforeTheTrapIsUntrapped) {
    SimPlatform sim;
    sim.outputIsConsole = false;
    sim.tail = std::string(40000, '1') + "\r";  // longer than a text can be
    EXPECT_EQ(runProgram(sim), 255);
    EXPECT_EQ(sim.output.bytes, "\r\nIllegal function call in module VELMORIQUE\r\n");
}

TEST(ErrorTrap, DeviceFailureEndsWithStatus255ThroughTheHandler) {
    SimPlatform sim;
    sim.outputIsConsole = false;
    // The failure falls inside the banner, so nothing of the result is written.
    sim.output.failAt = 10;
    sim.tail = "5\r";
    EXPECT_EQ(runProgram(sim), 255);
    EXPECT_EQ(sim.output.bytes.size(), 10u);
}

TEST(ErrorTrap, ErrorNumberClearedByTheTrapAndInternalNumbersNeverTrapped) {
    TrapState trap;
    trap.errorNumber = 9;
    trap.setErrorTrap();
    EXPECT_EQ(trap.currentError(), 0);
    trap.switchedOn = true;
    EXPECT_TRUE(trap.takes(6));
    EXPECT_FALSE(trap.takes(0x8000));
    // Error 6 was taken a moment ago; inHandler alone turns the answer to false.
    trap.inHandler = true;
    EXPECT_FALSE(trap.takes(6));
}
