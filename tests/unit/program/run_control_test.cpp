/*
 * Exercises the keys and signals that break, pause or echo a run. judgeKeyPress is checked as a
 * table, being handed a key press and the paused flag; the other tests run the whole program on a
 * simulated platform. There an event given a number arrives at that check point, and one without a
 * number takes its turn among the typed keys, so the order of the calls before runProgram is part
 * of the scenario. A break ends a run with status 0, a termination signal with 128 plus its
 * number.
 */
#include <gtest/gtest.h>

#include "foundation/errors.h"
#include "platform/scan_codes.h"
#include "program/run_control.h"
#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

namespace {
KeyPress key(uint8_t code, bool ctrl = false, bool alt = false, bool released = false) {
    return KeyPress{.makeCode = code, .released = released, .ctrl = ctrl, .alt = alt};
}
// Make code 1Eh, the A key, stands for a key with no special role in the watch.
constexpr uint8_t letterA = 0x1E;
}  // namespace

TEST(KeyboardWatch, Table) {
    struct Row {
        KeyPress press;
        bool paused;
        WatchDecision expected;
    };
    using M = WatchDecision;
    // Fields left out of M are false. A requestPause starts a pause when none is on and ends one
    // that is: Ctrl+Break while paused asks for that in place of a break, whereas Ctrl+NumLock
    // while paused is merely swallowed, so the pause goes on.
    const Row rows[] = {
        {key(scan::scrollLock, true), false, M{.swallow = true, .requestBreak = true}},
        {key(scan::scrollLock, true), true, M{.swallow = true, .requestPause = true}},
        {key(scan::numLock, true), false, M{.swallow = true, .requestPause = true}},
        {key(scan::numLock, true), true, M{.swallow = true}},
        {key(scan::numLock, true, true), false, M{.swallow = true}},
        {key(scan::scrollLock, true, true), false, M{}},  // Ctrl+Alt+Break
        {key(scan::printScreen, true), false, M{.requestPrinterEcho = true}},
        {key(scan::printScreen, true), true, M{.swallow = true, .requestPause = true, .requestPrinterEcho = true}},
        {key(letterA), true, M{.swallow = true, .requestPause = true}},
        {key(letterA, false, false, true), true, M{.swallow = true, .requestPause = true}},  // a release while paused
        {key(letterA, false, false, true), false, M{}},
        {key(scan::insert), true, M{.swallow = true}},
        {key(scan::capsLock), true, M{.swallow = true}},
        {key(scan::numLock), true, M{.swallow = true}},
        {key(scan::scrollLock), true, M{.swallow = true}},
        {key(scan::alt), true, M{.swallow = true}},
        {key(scan::ctrl), true, M{}},
        {key(scan::leftShift), true, M{}},
        {key(scan::rightShift), true, M{}},
        {key(letterA), false, M{}},
        {key(scan::scrollLock), false, M{}},  // Scroll Lock without Ctrl
    };
    for (const Row& r : rows) {
        const WatchDecision d = judgeKeyPress(r.press, r.paused);
        // The make code is a uint8_t, which a stream would print as a character, hence the int().
        EXPECT_EQ(d.swallow, r.expected.swallow) << int(r.press.makeCode) << " paused " << r.paused;
        EXPECT_EQ(d.requestBreak, r.expected.requestBreak) << int(r.press.makeCode);
        EXPECT_EQ(d.requestPause, r.expected.requestPause) << int(r.press.makeCode);
        EXPECT_EQ(d.requestPrinterEcho, r.expected.requestPrinterEcho) << int(r.press.makeCode);
    }
}

TEST(RunControl, StartUpChangesAndEndRestores) {
    SimPlatform sim;
    sim.tail = "1\r";
    EXPECT_TRUE(sim.breakCheckingOn());
    EXPECT_EQ(runProgram(sim), 0);
    // The same state is checked before and after the run, so a run that left break checking off
    // would fail here.
    EXPECT_TRUE(sim.breakCheckingOn());
    EXPECT_FALSE(sim.ctrlCHandlerReplaced());
    EXPECT_FALSE(sim.watchInstalled());
}

TEST(RunControl, OldPlatformVersions) {
    SimPlatform one;
    one.version = {1, 10};
    EXPECT_EQ(runProgram(one), 255);
    EXPECT_EQ(one.output.bytes, "");
    EXPECT_EQ(one.rowText(1), "");

    SimPlatform two;
    // 2.00 is refused with a message and 2.10 is accepted, so these two cases fix the boundary;
    // 1.10 above ends with the same status but writes nothing.
    two.version = {2, 0};
    EXPECT_EQ(runProgram(two), 255);
    EXPECT_EQ(two.output.bytes, "\r\nrun-time error R6004\r\n- MS-DOS 2.10 or later required");

    SimPlatform ok;
    ok.version = {2, 10};
    ok.tail = "1\r";
    EXPECT_EQ(runProgram(ok), 0);
}

TEST(RunControl, BreakAtThePromptWaitsForAKeyOnAConsole) {
    SimPlatform sim;
    sim.ctrlBreak();
    sim.type("x");  // the key for "Press any key"
    EXPECT_EQ(runProgram(sim), 0);
    // The break report continues the prompt's row, and the x is used up by the wait announced
    // below it.
    EXPECT_EQ(topRows(sim, 5),
              (std::vector<std::string>{banner, "", "Dec...:  *Break*", "Press any key to return to system", ""}));
    EXPECT_EQ(sim.cursorRow(), 5);
    EXPECT_EQ(sim.keysLeft(), 0u);
}

TEST(RunControl, CtrlCTypedAtThePromptEndsTheSameWay) {
    SimPlatform sim;
    sim.type("12");
    // Code 3 reaches the prompt as a typed key, and the two digits already echoed stay in the row.
    sim.type("\x03");
    sim.type("x");
    EXPECT_EQ(runProgram(sim), 0);
    EXPECT_EQ(sim.rowText(3), "Dec...:  12*Break*");
    EXPECT_EQ(sim.rowText(4), "Press any key to return to system");
}

TEST(RunControl, BreakDuringOutput) {
    SimPlatform sim;
    sim.tail = "1000\r";
    sim.ctrlBreak(7);  // delivered at the seventh check point, the one before the result is written
    sim.type("x");
    EXPECT_EQ(runProgram(sim), 0);
    // Row 3, where the result would stand, holds the break report instead.
    EXPECT_EQ(topRows(sim, 5),
              (std::vector<std::string>{banner, "", "*Break*", "Press any key to return to system", ""}));
}

// A break taken at any check point of a redirected run ends the output as the full run's
// output cut there and followed by "*Break*", with status 0; and each ending a break can
// have between the steps stays reachable: after the banner, after an entry's echo, after
// a result, and after the result of a command-line conversion.
TEST(RunControl, ABreakAtEveryCheckPointCutsTheFullRunsOutput) {
    struct Run {
        const char* tail;
        const char* input;
        std::vector<std::string> endings;  // what the output before "*Break*" must end with, each seen once at least
    };
    const Run runs[] = {
        {"\r",
         "1000\r\n-1\r\n1,2\r\n7\r\n\r\n",
         {bannerBytes, "Dec...:  1000\r\n", crlf("00000011 11101000") + crlf(""), crlf("Dec...:  7"),
          crlf("00000000 00000111") + crlf("")}},
        {"1000\r", "", {bannerBytes, crlf("00000011 11101000") + crlf("")}},
    };
    for (const Run& run : runs) {
        SimPlatform full;
        full.tail = run.tail;
        redirectBoth(full, run.input);
        ASSERT_EQ(runProgram(full), 0);
        std::vector<bool> seen(run.endings.size());
        int breaks = 0;
        // The loop leaves at the first check point the run does not reach; 200 is just a ceiling
        // that keeps it bounded.
        for (int point = 1; point < 200; ++point) {
            SimPlatform sim;
            sim.tail = run.tail;
            redirectBoth(sim, run.input);
            sim.ctrlBreak(point);
            ASSERT_EQ(runProgram(sim), 0) << point;
            const std::string& out = sim.output.bytes;
            if (!out.ends_with("*Break*")) {
                EXPECT_EQ(out, full.output.bytes) << point;  // the run ended before that check point
                break;
            }
            ++breaks;
            // The 7 is the length of *Break*.
            const std::string before = out.substr(0, out.size() - 7);
            ASSERT_TRUE(full.output.bytes.starts_with(before)) << run.tail << " at check point " << point;
            for (std::size_t k = 0; k < run.endings.size(); ++k) seen[k] = seen[k] || before.ends_with(run.endings[k]);
        }
        // Without a single break the prefix checks above would have passed on nothing.
        EXPECT_GT(breaks, 0);
        for (std::size_t k = 0; k < run.endings.size(); ++k)
            EXPECT_TRUE(seen[k]) << run.tail << ": no break after " << run.endings[k];
    }
}

TEST(RunControl, BreakWithRedirectedOutputEndsTheFileAndAwaitsNoKey) {
    SimPlatform sim;
    sim.outputIsConsole = false;
    sim.ctrlBreak();
    EXPECT_EQ(runProgram(sim), 0);
    EXPECT_EQ(sim.output.bytes, bannerBytes + "Dec...:  *Break*");
    EXPECT_EQ(sim.waits(), 1);  // only the prompt's
}

TEST(RunControl, PauseHoldsUntilAKeyWhichThePromptNeverSees) {
    SimPlatform sim;
    sim.ctrlNumLock(3);
    sim.type("a");  // ends the pause
    sim.type("5\r\r");
    EXPECT_EQ(runProgram(sim), 0);
    // Had the a reached the prompt, the entry would read a5.
    EXPECT_EQ(sim.rowText(3), "Dec...:  5");
    EXPECT_EQ(sim.rowText(4), "00000000 00000101");
}

TEST(RunControl, BreakWhilePausedOnlyEndsThePause) {
    SimPlatform sim;
    sim.tail = "7\r";
    sim.ctrlNumLock(2);
    sim.ctrlBreak();
    EXPECT_EQ(runProgram(sim), 0);
    // The break went into ending the pause, as in the second row of the watch table, so the result
    // still appears.
    EXPECT_EQ(sim.rowText(3), "00000000 00000111");
}

TEST(RunControl, PrinterEchoSwitchedAtACheckPoint) {
    SimPlatform sim;
    sim.ctrlPrintScreen();  // at the prompt: the echo goes on, and key 72h beeps
    sim.type("3\r");
    sim.ctrlPrintScreen();
    sim.type("\r");
    EXPECT_EQ(runProgram(sim), 0);
    EXPECT_EQ(sim.beeps(), 2);
    // The echo starts after the first prompt is written and stops at the second, so the paper
    // begins with the typed 3 and ends with a prompt.
    EXPECT_EQ(sim.printer.bytes, "3\r\n00000000 00000011\r\n\r\nDec...:  ");
}

// The platform hears of each change of the held states once, as the check point takes it.
TEST(RunControl, IndicatorsFollowThePauseAndThePrinterEcho) {
    SimPlatform sim;
    sim.ctrlPrintScreen();
    sim.ctrlNumLock();
    sim.type("a");  // ends the pause
    sim.ctrlPrintScreen();
    sim.type("\r");
    EXPECT_EQ(runProgram(sim), 0);
    using I = SimPlatform::Indicators;
    // Each pair is pause, then echo: echo on, pause on, pause off, echo off.
    EXPECT_EQ(sim.indicatorsShown, (std::vector<I>{{false, true}, {true, true}, {false, true}, {false, false}}));
}

TEST(RunControl, NormalEndWritesNothingAndAwaitsNoKey) {
    for (bool redirected : {false, true}) {
        SimPlatform sim;
        sim.outputIsConsole = !redirected;
        sim.type("\r");
        EXPECT_EQ(runProgram(sim), 0);
        // The one wait is the prompt's; the CR typed there is an empty entry and ends the run.
        EXPECT_EQ(sim.waits(), 1);
        EXPECT_EQ(sim.keysLeft(), 0u);
    }
}

TEST(RunControl, TerminationSignalEndsInOrder) {
    SimPlatform sim;
    sim.terminate(15);
    // 128 + 15 gives 143, the usual shell status for a program ended by SIGTERM; break checking
    // and the watch must be left as after a normal end.
    EXPECT_EQ(runProgram(sim), 128 + 15);
    EXPECT_TRUE(sim.breakCheckingOn());
    EXPECT_FALSE(sim.watchInstalled());
}
