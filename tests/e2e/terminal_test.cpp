#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pty_terminal.h"

using namespace velmorique::e2e;

namespace {

constexpr int yellow = 11, brightWhite = 15, lightGrey = 7, black = 0;



void expectColour(const PtyTerminal& t, int row, int column, int foreground) {
    const CellColour c = t.colour(row, column);
    EXPECT_FALSE(c.defaultForeground) << row << "," << column;
    EXPECT_EQ(c.foreground, foreground) << row << "," << column;
    EXPECT_EQ(c.background, black) << row << "," << column;
}

// The terminal as it should be after any end.
void expectRestored(PtyTerminal& t) {
    EXPECT_TRUE(t.termiosAsAtStart());
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_TRUE(t.autowrapOn());
}

}  // namespace

TEST(Terminal, CommandLineNumberInColour) {
    PtyTerminal t(25, 80);
    t.start({.arguments = {"1000"}});
    EXPECT_EQ(t.waitExit(), 0);
    EXPECT_EQ(t.row(1), banner);
    EXPECT_EQ(t.row(2), "");
    EXPECT_EQ(t.row(3), "00000011 11101000");
    EXPECT_EQ(t.row(4), "");
    expectColour(t, 1, 1, yellow);
    expectColour(t, 1, 70, yellow);
    expectColour(t, 3, 1, brightWhite);
    expectColour(t, 3, 17, brightWhite);
    EXPECT_EQ(t.cursorRow(), 5);
    EXPECT_EQ(t.screen().find("Dec...:"), std::string::npos);
    expectRestored(t);
}

TEST(Terminal, BannerWrapsOnFortyColumns) {
    PtyTerminal t(25, 40);
    t.start({.arguments = {"5"}});
    EXPECT_EQ(t.waitExit(), 0);
    EXPECT_EQ(t.row(1), "Quorvantile's Velmorique v1.0");
    EXPECT_EQ(t.row(2), "                16-bit pattern");
    EXPECT_EQ(t.row(4), "00000000 00000101");
}

TEST(Terminal, StartedOnTheLastRowScrollsAndNeverWritesIt) {
    PtyTerminal t(10, 80);
    for (int r = 1; r <= 10; ++r) t.prefill("\x1b[" + std::to_string(r) + ";1Hrow" + std::to_string(r));
    t.prefill("\x1b[10;1H");
    t.start({.arguments = {"1"}});
    EXPECT_EQ(t.waitExit(), 0);
    // One scroll at the first use, then one for each of the four line ends on row 9.
    EXPECT_EQ(t.row(10), "row10");  // the last row is never written
    EXPECT_EQ(t.row(9), "");
    EXPECT_EQ(t.row(8), "");
    EXPECT_EQ(t.row(7), "00000000 00000001");
    EXPECT_EQ(t.row(6), "");
    EXPECT_EQ(t.row(5), banner);
    EXPECT_EQ(t.row(4), "row9");
    EXPECT_EQ(t.row(1), "row6");
}

TEST(Terminal, GlyphBytesAppearAsTheirGlyphs) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    t.send("\x01\x04¢⌂é");  // Ctrl+A, Ctrl+D, and three code page 437 characters typed in UTF-8
    ASSERT_TRUE(t.waitForText("☺♦¢⌂é"));
    EXPECT_EQ(t.row(3), "Dec...:  ☺♦¢⌂é");
    t.send("\r");
    ASSERT_TRUE(t.waitForText("00000000 00000000"));
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, NoColourGivesTheSameTextWithoutColours) {
    PtyTerminal t(25, 80);
    t.start({.arguments = {"1000"}, .environment = {{"NO_COLOR", "1"}}});
    EXPECT_EQ(t.waitExit(), 0);
    EXPECT_EQ(t.row(1), banner);
    EXPECT_EQ(t.row(3), "00000011 11101000");
    for (const auto& [row, column] : {std::pair{1, 1}, {3, 1}, {3, 17}}) {
        const CellColour c = t.colour(row, column);
        EXPECT_TRUE(c.defaultForeground);
        EXPECT_TRUE(c.defaultBackground);
    }
}

TEST(Terminal, EditingKeysGiveTheEditedEntry) {
    struct Chunk {
        std::string keys;  // sent apart, so a lone Esc is told from a sequence
        std::string entry;  // the entry on the screen once the chunk is taken
    };
    struct Case {
        std::vector<Chunk> chunks;
        std::string result;
    };
    const Case cases[] = {
        {{{"12", "12"}, {"\x1b[D", "12"}, {"3\r", "13"}}, "00000000 00001101"},         // Left then overwrite: 13
        {{{"12", "12"}, {"\x1b[D", "12"}, {"\x1b[2~", "12"}, {"3\r", "132"}}, "00000000 10000100"},  // Ins: 132
        {{{"123", "123"}, {"\x1b[H", "123"}, {"\x1b[3~", "23"}, {"\r", "23"}}, "00000000 00010111"},  // Home, Del
        {{{"23", "23"}, {"\x1b[H", "23"}, {"1", "13"}, {"\x1b[F", "13"}, {"4\r", "134"}},
         "00000000 10000110"},                                                            // Home, overwrite, End: 134
        {{{"129\x7f" "8\r", "128"}}, "00000000 10000000"},                                // Backspace: 128
        {{{"\t5\r", "        5"}}, "00000000 00000101"},                                  // Tab: blanks, then 5
        {{{"99", "99"}, {"\x1b", ""}, {"7\r", "7"}}, "00000000 00000111"},                 // Esc alone erases: 7
        {{{"1", "1"}, {"\x1bOD", "1"}, {"\x1bOC", "1"}, {"0\r", "10"}}, "00000000 00001010"},  // application-mode arrows
        {{{"4", "4"}, {"\x1b[1~", "4"}, {"\x1b[4~", "4"}, {"2\r", "42"}}, "00000000 00101010"},  // tmux's Home and End
    };
    for (const Case& c : cases) {
        PtyTerminal t(25, 80);
        t.start({});
        ASSERT_TRUE(t.waitForText("Dec...:"));
        for (const Chunk& chunk : c.chunks) {
            t.send(chunk.keys);
            const std::string row = chunk.entry.empty() ? "Dec...:" : "Dec...:  " + chunk.entry;
            EXPECT_TRUE(t.waitFor([&] { return t.row(3) == row && t.waitingForKeys(); })) << row << "\n" << t.screen();
        }
        EXPECT_TRUE(t.waitForText(c.result)) << t.screen();
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0);
    }
}

TEST(Terminal, InsertCursorDiffersFromOverwrite) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    EXPECT_TRUE(t.waitFor([&] { return t.cursorVisible(); }));
    const int overwrite = t.cursorShape();
    t.send("\x1b[2~");
    EXPECT_TRUE(t.waitFor([&] { return t.cursorShape() != overwrite; }));
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, CtrlCAtThePromptBreaksAndWaitsForAKey) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    t.send("\x03");
    ASSERT_TRUE(t.waitForText("Press any key to return to system"));
    EXPECT_EQ(t.row(3), "Dec...:  *Break*");
    EXPECT_EQ(t.row(4), "Press any key to return to system");
    EXPECT_FALSE(t.waitExit(300).has_value());  // still waiting
    t.send("x");
    EXPECT_EQ(t.waitExit(), 0);
    expectRestored(t);
}

TEST(Terminal, BreakWithRedirectedOutputAwaitsNoKey) {
    const std::string out = tempPath("break.out");
    PtyTerminal t(25, 80);
    t.start({.stdoutFile = out});
    ASSERT_TRUE(t.waitFor([&] { return readFile(out).find("Dec...:  ") != std::string::npos; }));
    t.send("\x03");
    EXPECT_EQ(t.waitExit(), 0);
    const std::string bytes = readFile(out);
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "*Break*");
    expectRestored(t);
    std::remove(out.c_str());
}

TEST(Terminal, CtrlSPausesUntilAKeyThePromptNeverSees) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    t.send("\x13");  // pause
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("a");  // resumes, swallowed
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("5\r");
    ASSERT_TRUE(t.waitForText("00000000 00000101"));
    EXPECT_EQ(t.row(3), "Dec...:  5");
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, EveryEndRestoresTheTerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string keys;
        int signal;
        int status;
    };
    const Case cases[] = {
        {"normal", {}, "\r", 0, 0},
        {"error 6", {"1E10"}, "", 0, 0},
        {"untrapped", {std::string(40000, '1')}, "x", 0, 255},
        {"SIGTERM", {}, "", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", {}, "", SIGHUP, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        PtyTerminal t(25, 80);
        t.start({.arguments = c.arguments});
        if (c.status == 255) {
            ASSERT_TRUE(t.waitForText("Press any key")) << c.name;
            EXPECT_NE(t.screen().find("Illegal function call in module VELMORIQUE"), std::string::npos);
            ASSERT_TRUE(t.waitFor([&] { return t.blockedInPoll(); }));  // keys typed before the wait are discarded
        } else if (c.arguments.empty()) {
            ASSERT_TRUE(t.waitForText("Dec...:")) << c.name;
        }
        if (c.signal) kill(t.pid(), c.signal);
        t.send(c.keys);
        EXPECT_EQ(t.waitExit(), c.status) << c.name;
        expectRestored(t);
    }
}

TEST(Terminal, IdlePromptUsesNoCpu) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    const long before = t.cpuTicks();
    t.waitFor([] { return false; }, 5000);
    const long ticks = t.cpuTicks() - before;
    EXPECT_LE(ticks * 1000 / sysconf(_SC_CLK_TCK), 20) << ticks << " ticks";
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, PrinterEchoGoesToThePrinterFile) {
    const std::string printer = tempPath("printer");
    std::remove(printer.c_str());
    PtyTerminal t(25, 80);
    t.start({.environment = {{"VELMORIQUE_PRINTER", printer}}});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    t.send("\x10");  // Ctrl+P: the echo goes on (and the key itself beeps)
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("5\r");
    ASSERT_TRUE(t.waitForText("00000000 00000101"));
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
    EXPECT_EQ(readFile(printer), "5\r\n00000000 00000101\r\n\r\nDec...:  \r\n");
    std::remove(printer.c_str());
}

TEST(Terminal, PrinterEchoWithoutAPrinterEndsWithADeviceFailure) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    t.send("\x10");
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("5\r");  // the first echoed byte finds no printer: error 24, a failed device
    EXPECT_EQ(t.waitExit(), 255);
    expectRestored(t);
}

TEST(Terminal, SuspendedFromOutsideGivesTheTerminalBackAndTakesItAgain) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    kill(t.pid(), SIGTSTP);
    ASSERT_TRUE(t.waitFor([&] { return t.processState() == 'T'; }));
    EXPECT_TRUE(t.termiosAsAtStart());  // while stopped, the terminal is as it was
    t.prefill("\x1b[2J");  // the terminal is used meanwhile
    kill(t.pid(), SIGCONT);
    EXPECT_TRUE(t.waitForText(banner));  // drawn again
    EXPECT_TRUE(t.waitFor([&] { return !t.termiosAsAtStart(); }));  // raw again
    t.send("7\r");
    EXPECT_TRUE(t.waitForText("00000000 00000111"));
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
    expectRestored(t);
}

TEST(Terminal, FatalSignalStillRestoresTheTerminal) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    kill(t.pid(), SIGSEGV);
    EXPECT_EQ(t.waitExit(), 128 + SIGSEGV);
    expectRestored(t);
}
