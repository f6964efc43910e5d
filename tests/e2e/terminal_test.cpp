#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "console_cases.h"
#include "pty_terminal.h"

using namespace velmorique::e2e;

namespace {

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
    // A terminal taller than the 255 rows the model holds is used in its bottom rows, so
    // nothing stale stays below the output.
    for (const int rows : {10, 300}) {
        PtyTerminal t(rows, 80);
        for (int r = 1; r <= rows; ++r) t.prefill("\x1b[" + std::to_string(r) + ";1Hrow" + std::to_string(r));
        t.prefill("\x1b[" + std::to_string(rows) + ";1H");
        t.start({.arguments = {"1"}});
        EXPECT_EQ(t.waitExit(), 0);
        const auto fromBottom = [&](int n) { return t.row(rows - n); };
        // One scroll at the first use, then one for each of the four line ends above the last row.
        EXPECT_EQ(fromBottom(0), "row" + std::to_string(rows)) << rows;  // the last row is never written
        EXPECT_EQ(fromBottom(1), "") << rows;
        EXPECT_EQ(fromBottom(2), "") << rows;
        EXPECT_EQ(fromBottom(3), "00000000 00000001") << rows;
        EXPECT_EQ(fromBottom(4), "") << rows;
        EXPECT_EQ(fromBottom(5), banner) << rows;
        EXPECT_EQ(fromBottom(6), "row" + std::to_string(rows - 1)) << rows;
        EXPECT_EQ(fromBottom(9), "row" + std::to_string(rows - 4)) << rows;
        if (rows > 255) {
            EXPECT_EQ(t.row(rows - 255), "row" + std::to_string(rows - 255));  // above the rows in use, untouched
        }
    }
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

// Every console's editing cases, and the terminal's own forms of some keys.
TEST(Terminal, EditingKeysGiveTheEditedEntry) {
    std::vector<EditingCase> cases = editingCases;
    cases.push_back({{{"1", "1"}, {"\x1bOD", "1"}, {"\x1bOC", "1"}, {"0", "10"}}, "00000000 00001010"});  // SS3 arrows
    cases.push_back({{{"4", "4"}, {"\x1b[1~", "4"}, {"\x1b[4~", "4"}, {"2", "42"}}, "00000000 00101010"});  // tmux's
    for (const EditingCase& c : cases) {
        PtyTerminal t(25, 80);
        t.start({});
        ASSERT_TRUE(t.waitForText("Dec...:"));
        for (const EditingCase::Chunk& chunk : c.chunks) {
            t.send(chunk.keys);
            const std::string row = chunk.entry.empty() ? "Dec...:" : "Dec...:  " + chunk.entry;
            EXPECT_TRUE(t.waitFor([&] { return t.row(3) == row && t.waitingForKeys(); })) << row << "\n" << t.screen();
        }
        t.send("\r");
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

TEST(Terminal, IdlePromptUsesNoCpuOverFiveSeconds) {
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

TEST(Terminal, PrinterEchoSwitchesWhereCtrlPStandsAmongTheKeys) {
    for (const PrinterEchoCase& c : printerEchoCases) {
        const std::string printer = tempPath("printer_typed_at_once");
        std::remove(printer.c_str());
        PtyTerminal t(25, 80);
        t.start({.environment = {{"VELMORIQUE_PRINTER", printer}}});
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
        t.send(c.typed);
        ASSERT_TRUE(t.waitForText(c.lastResult)) << c.lastResult << "\n" << t.screen();
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0) << c.lastResult;
        EXPECT_EQ(readFile(printer), c.printed) << c.lastResult;
        std::remove(printer.c_str());
    }
}

TEST(Terminal, PrinterEchoWithoutAPrinterEndsWithADeviceFailure) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::string message;  // on standard error, the terminal here, once it is given back
    };
    const std::string missing = "/nonexistent/velmorique/printer";
    // A name from outside is quoted, and its control bytes written out: they never act on the terminal.
    const std::string hostile = "/nonexistent/\x1b]0;title\x07\x1b[2J\x1b[31mred";
    const Case cases[] = {
        {{}, "velmorique: printer: VELMORIQUE_PRINTER names no printer"},
        {{{"VELMORIQUE_PRINTER", missing}}, "velmorique: printer '" + missing + "': No such file or directory"},
        {{{"VELMORIQUE_PRINTER", hostile}},
         "velmorique: printer '/nonexistent/'$'\\033'']0;title'$'\\007'$'\\033''[2J'$'\\033''[31mred': No such file or "
         "directory"},
    };
    for (const Case& c : cases) {
        PtyTerminal t(25, 160);  // the longest message on one row
        t.start({.environment = c.environment});
        ASSERT_TRUE(t.waitForText("Dec...:"));
        t.send("\x10");
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
        t.send("5\r");  // the first echoed byte finds no printer: error 24, a failed device
        EXPECT_EQ(t.waitExit(), 255);
        EXPECT_EQ(t.row(t.cursorRow() - 1), c.message) << t.screen();
        EXPECT_EQ(t.row(1), banner);  // nothing cleared the screen
        EXPECT_TRUE(t.colour(t.cursorRow() - 1, 1).defaultForeground);
        expectRestored(t);
    }
}

TEST(Terminal, SuspendedFromOutsideGivesTheTerminalBackAndTakesItAgain) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    kill(t.pid(), SIGTSTP);
    ASSERT_TRUE(t.waitFor([&] { return t.processState() == 'T'; }));
    EXPECT_TRUE(t.termiosAsAtStart());  // while stopped, the terminal is as it was
    t.prefill("\x1b[2J");               // the terminal is used meanwhile
    kill(t.pid(), SIGCONT);
    EXPECT_TRUE(t.waitForText(banner));                             // drawn again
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

TEST(Terminal, KeysFromATerminalThatIsNotTheControllingOne) {
    // setsid -w velmorique > out.txt in a terminal: raw mode goes where the keys come from.
    const std::string out = tempPath("own_session.out");
    PtyTerminal t(25, 80);
    t.start({.stdoutFile = out, .controllingTerminal = false});
    ASSERT_TRUE(t.waitFor([&] { return readFile(out).find("Dec...:  ") != std::string::npos; }));
    t.send("5\r");  // Enter arrives as a CR
    ASSERT_TRUE(t.waitFor([&] { return readFile(out).find("00000000 00000101") != std::string::npos; }))
        << readFile(out);
    // The typed entry shows on that terminal (its echo may still be on its way to the screen).
    EXPECT_TRUE(t.waitFor([&] { return t.screen().find("5") != std::string::npos; })) << t.screen();
    t.send("\x03");  // no signal comes from a terminal of another session: Ctrl+C is the editor's break
    EXPECT_EQ(t.waitExit(), 0);
    const std::string bytes = readFile(out);
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "*Break*");
    EXPECT_TRUE(t.termiosAsAtStart());
    std::remove(out.c_str());
}

TEST(Terminal, TypedGlyphsAreCharactersNeverControls) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    // ♥ ♪ ← ◘ are the glyphs of 03h, 0Dh, 1Bh and 08h, never Ctrl+C, Enter, Esc or Backspace:
    // the editor refuses them with a beep, as it does the overlong C0h 8Dh (a CR), a
    // surrogate and a code point above U+10FFFF. ☺ (01h) and ‼ (13h) are kept as characters,
    // and so are α (E0h) and ≡ (F0h), never taken for an extended key's prefix.
    t.send(
        "1☺♥♪←◘‼α≡"
        "\xC0\x8D"
        "\xED\xA0\x80"
        "\xF4\x90\x80\x80"
        "2");
    EXPECT_TRUE(t.waitFor([&] { return t.row(3) == "Dec...:  1☺‼α≡2" && t.bells() == 7 && t.waitingForKeys(); }))
        << t.screen() << t.bells() << " beeps";
    t.send("\x1b");
    ASSERT_TRUE(t.waitFor([&] { return t.row(3) == "Dec...:" && t.waitingForKeys(); }));
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, KeysTypedAheadForTheNextProgramStayForIt) {
    struct Case {
        const char* name;
        std::string command;
        std::string typedBefore;  // at the shell, in its cooked mode, before the program starts
        std::string typedAtPrompt;
    };
    const Case cases[] = {
        {"a command-line run needs no key", "$V 5", "hello\r", ""},
        {"redirected input on a terminal screen", "$V < /dev/null", "hello\r", ""},
        {"a prompt run takes its two entries and no more", "$V", "", "5\r\rhello\n"},
    };
    for (const Case& c : cases) {
        PtyTerminal t(25, 80);
        t.typeAhead(c.typedBefore);
        t.start({.shell = c.command + "; read x; echo \"[$x]\""});
        if (!c.typedAtPrompt.empty()) {
            ASSERT_TRUE(t.waitForText("Dec...:")) << c.name;  // drawn once raw mode is set
            t.send(c.typedAtPrompt);
        }
        EXPECT_TRUE(t.waitForText("[hello]")) << c.name << "\n" << t.screen();
        EXPECT_EQ(t.waitExit(), 0) << c.name;
    }
}

TEST(Terminal, ALateCursorReportIsNoKey) {
    PtyTerminal t(25, 80);
    t.prefill("\x1b[5;3H");  // where an earlier program left the cursor: the answer is ESC [ 5 ; 3 R
    t.holdReplies();
    t.start({});
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));  // it gave up waiting for the answer
    t.releaseReplies();
    t.send("7\r");
    ASSERT_TRUE(t.waitForText("00000000 00000111")) << t.screen();
    EXPECT_NE(t.screen().find("Dec...:  7\n"), std::string::npos) << t.screen();
    EXPECT_EQ(t.bells(), 0);  // the answer was dropped, not taken for a key
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(Terminal, ASignalDoesNotCutTheWaitForTheCursorReportShort) {
    PtyTerminal t(25, 80);
    t.prefill("\x1b[5;3H");
    t.holdReplies();
    t.start({.arguments = {"1"}});
    ASSERT_TRUE(t.waitFor([&] { return t.replyHeld(); }));  // the request is out
    const long sleeps = t.sleepsSoFar();
    kill(t.pid(), SIGWINCH);
    // The signal is taken: the program gives up, or waits on for the answer.
    ASSERT_TRUE(t.waitFor([&] { return t.exited() || (t.sleepsSoFar() > sleeps && t.blockedInPoll()); }));
    t.releaseReplies();
    EXPECT_EQ(t.waitExit(), 0);
    EXPECT_EQ(t.row(5), "  " + banner) << t.screen();  // drawn where the cursor was
}

TEST(Terminal, ForeignKeySequencesAreConsumedWhole) {
    struct Case {
        const char* name;
        std::string keys;
        int bells;
    };
    const Case cases[] = {
        {"the Linux console's F1", "\x1b[[A", 0},
        {"the Linux console's F5", "\x1b[[E", 0},
        {"an old mouse report", "\x1b[M !\"", 1},
        {"an SGR mouse report", "\x1b[<0;12;5M", 1},
        {"a modified SS3 key", "\x1bO2P", 1},
        {"an over-long sequence without a final byte", std::string("\x1b[").append(100, '1'), 1},
    };
    for (const Case& c : cases) {
        PtyTerminal t(25, 80);
        t.start({});
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); })) << c.name;
        t.send(c.keys);
        ASSERT_TRUE(t.waitFor([&] { return t.bells() == c.bells && t.waitingForKeys(); }))
            << c.name << ": " << t.bells();
        t.send("5\r");
        EXPECT_TRUE(t.waitForText("00000000 00000101")) << c.name << "\n" << t.screen();
        EXPECT_EQ(t.row(3), "Dec...:  5") << c.name;
        EXPECT_EQ(t.bells(), c.bells) << c.name;
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0) << c.name;
    }
}

TEST(Terminal, EveryEndLeavesTheCursorOnAFreshLine) {
    struct Case {
        const char* name;
        std::string input;  // redirected, or none
        int signal;
    };
    const Case cases[] = {
        {"SIGTERM at the prompt", "", SIGTERM},
        {"a break in redirected input", "12\x03", 0},
        {"the end of redirected input", "5\r\n7", 0},
        {"the normal end", "5\r\n\r\n", 0},
    };
    for (const Case& c : cases) {
        const std::string in = writeTemp("fresh.in", c.input);
        PtyTerminal t(25, 80);
        t.start(c.input.empty() ? RunOptions{} : RunOptions{.stdinFile = in});
        if (c.signal) {
            ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); })) << c.name;
            kill(t.pid(), c.signal);
        }
        EXPECT_TRUE(t.waitExit().has_value()) << c.name;
        EXPECT_EQ(t.cursorColumn(), 1) << c.name << "\n" << t.screen();
        EXPECT_EQ(t.row(t.cursorRow()), "") << c.name << "\n" << t.screen();
        EXPECT_NE(t.row(t.cursorRow() - 1), "") << c.name << "\n" << t.screen();  // right below the last text
        std::remove(in.c_str());
    }
}

TEST(Terminal, ATerminalInheritedNonBlockingLosesNoOutput) {
    std::string entries;
    for (int i = 1; i <= 3000; ++i) entries += std::to_string(i) + "\r\n";
    const std::string in = writeTemp("nonblocking.in", entries + "\r\n");
    std::string screens[2];
    for (const bool nonBlocking : {false, true}) {
        PtyTerminal t(25, 80);
        t.start({.stdinFile = in, .nonBlocking = nonBlocking});
        ASSERT_TRUE(t.waitForText("Dec...:"));
        // A terminal slow to read: the program's output fills it, and it must wait, not drop bytes.
        while (!t.waitExitWithoutReading(10) && !(t.processState() == 'S' && t.waitChannel() != "do_wait")) {}
        EXPECT_EQ(t.waitExit(10000), 0) << nonBlocking;
        screens[nonBlocking] = t.screen();
    }
    EXPECT_EQ(screens[true], screens[false]);
    EXPECT_NE(screens[true].find("Dec...:  3000\n00001011 10111000"), std::string::npos);
    std::remove(in.c_str());
}
