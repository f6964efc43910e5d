// The terminal as other programs and links use it too: a second terminal, answers that come
// late, keys meant for the next program, two instances at once, replies and strings of the
// terminal's own, slow links, odd sizes and kinds of terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pty_terminal.h"

using namespace velmorique::e2e;

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(TerminalTraffic, TheCursorQuestionGoesOnlyWhereItsAnswerIsRead) {
    // Standard output on another terminal: its answer would be typed into that terminal.
    PtyTerminal user(25, 80);
    PtyTerminal other(25, 80);
    user.start({.arguments = {"1000"}, .stdoutFile = other.devicePath()});
    EXPECT_EQ(user.waitExit(), 0);
    ASSERT_TRUE(other.waitForText("00000011 11101000")) << other.screen();
    EXPECT_EQ(other.output().find("\x1b[6n"), std::string::npos);
    EXPECT_EQ(other.inputQueued(), 0);  // nothing typed into the other terminal
    EXPECT_TRUE(user.termiosAsAtStart());

    // A conversion from the command line with its output in a file draws nothing: nothing to ask.
    const std::string out = tempPath("question.out");
    PtyTerminal quiet(25, 80);
    quiet.holdReplies();
    quiet.start({.arguments = {"1000"}, .stdoutFile = out});
    EXPECT_EQ(quiet.waitExit(), 0);
    EXPECT_FALSE(quiet.replyHeld());
    EXPECT_EQ(quiet.output(), "");
    EXPECT_NE(readFile(out).find("00000011 11101000"), std::string::npos);
    std::remove(out.c_str());
}

// The answer is held back for hundreds of milliseconds, past the program's own wait.
TEST(TerminalTraffic, AConversionInTheForegroundStartsWhereTheCursorStands) {
    // The controlling terminal in the foreground, and one of another session (setsid), which
    // has no background: both are asked where the cursor is.
    for (const bool controlling : {true, false}) {
        PtyTerminal t(25, 80);
        t.prefill("one\r\ntwo\r\nthree\r\n");
        t.start({.arguments = {"1000"}, .controllingTerminal = controlling});
        EXPECT_EQ(t.waitExit(), 0);
        EXPECT_EQ(t.row(3), "three") << controlling;
        EXPECT_EQ(t.row(4), banner) << controlling << "\n" << t.screen();
        EXPECT_EQ(t.row(6), "00000011 11101000") << controlling;
        EXPECT_TRUE(t.termiosAsAtStart()) << controlling;
    }
}

TEST(TerminalTraffic, AnAnswerHundredsOfMillisecondsLateIsTakenBeforeTheNextProgramReads) {
    for (const int lateMs : {250, 400, 800}) {
        PtyTerminal t(25, 80);
        t.holdReplies();
        // The next program reads whatever the terminal holds, for a second at most, and shows it.
        t.start({.shell = "$V 5; s=$(stty -g); stty -icanon min 0 time 10; head -c 6 | od -An -c; stty \"$s\"; "
                          "echo done"});
        ASSERT_TRUE(t.waitFor([&] { return t.replyHeld(); })) << lateMs;
        pause(lateMs);
        t.releaseReplies();
        ASSERT_TRUE(t.waitForText("done", 5000)) << lateMs << "\n" << t.screen();
        EXPECT_EQ(t.screen().find("033"), std::string::npos) << lateMs << "\n" << t.screen();  // no Esc left
        EXPECT_EQ(t.waitExit(), 0) << lateMs;
        EXPECT_TRUE(t.termiosAsAtStart()) << lateMs;
    }
}

TEST(TerminalTraffic, KeysTypedDuringARedirectedRunStayForTheNextProgram) {
    PtyTerminal t(25, 80);
    // The second entry comes a second later: the keys are typed while the run waits for it.
    t.start({.shell = "(printf '1\\r\\n'; sleep 1; printf '2\\r\\n\\r\\n') | $V; read x; echo \"[$x]\""});
    ASSERT_TRUE(t.waitForText("00000000 00000001"));
    t.send("hello\r");
    ASSERT_TRUE(t.waitForText("00000000 00000010")) << t.screen();  // the run went on after them
    EXPECT_TRUE(t.waitForText("[hello]")) << t.screen();
    EXPECT_EQ(t.waitExit(), 0);
    EXPECT_TRUE(t.termiosAsAtStart());
}

TEST(TerminalTraffic, TwoInstancesOnOneTerminalEndAndLeaveItAsFound) {
    // The first reads the keys; the second shows the first one's output and reads no key.
    for (int run = 0; run < 10; ++run) {
        PtyTerminal t(25, 80);
        t.start({.shell = "$V | $V"});
        // Typed once the first has the keys: before, the terminal's own settings would make
        // each Enter a line feed.
        ASSERT_TRUE(t.waitFor([&] { return (t.settings().c_lflag & ICANON) == 0; })) << run;
        t.send("5\r\r");
        const auto status = t.waitExit(5000);
        EXPECT_TRUE(status.has_value()) << run << "\n" << t.screen();
        EXPECT_TRUE(t.termiosAsAtStart()) << run;
    }
}

TEST(TerminalTraffic, SettingsAnotherProgramSetMeanwhileStay) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    termios other = t.settings();
    other.c_lflag |= ECHO;  // as another program on the terminal (stty, say) would set its own
    other.c_cc[VEOF] = 'x' & 0x1F;
    t.setSettings(other);
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
    const termios after = t.settings();
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_FALSE(after.c_lflag & ICANON);  // the other program's, not the settings found at the start
    EXPECT_EQ(after.c_cc[VEOF], 'x' & 0x1F);
}

TEST(TerminalTraffic, TheTerminalsStringsAndRepliesAreNoKeys) {
    const char* const strings[] = {
        "\x1b]11;rgb:1c1c/1c1c/1c1c\x1b\\",  // a colour report, ended by ST
        "\x1b]0;title\x07",                  // ended by BEL
        "\x1bP1$r0m\x1b\\",                  // DCS
        "\x1b_an application's string\x1b\\",
        "\x1b^a privacy message\x1b\\",
        "\x1b[?62;22c",  // device attributes
        "\x1b[>1;95;0c",
    };
    for (const char* string : strings) {
        PtyTerminal t(25, 80);
        t.start({});
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
        t.send("12");
        t.send(string);
        t.send("\r");
        EXPECT_TRUE(t.waitForText("00000000 00001100")) << string + 1 << "\n" << t.screen();
        EXPECT_EQ(t.row(3), "Dec...:  12") << string + 1;
        EXPECT_EQ(t.bells(), 0) << string + 1;
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0);
    }
}

// The bytes of one key come 100 ms apart, as over a slow link.
TEST(TerminalTraffic, AKeyWhoseBytesCome100MsApartStaysOneKey) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("12");
    t.send("\x1b");
    pause(100);
    t.send("[");
    pause(100);
    t.send("D");  // Left, onto the 2
    t.send("3\r");
    EXPECT_TRUE(t.waitForText("00000000 00001101")) << t.screen();  // 13: the 2 overwritten
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("9\x1b");  // a lone Esc still erases the entry, once nothing follows it
    ASSERT_TRUE(t.waitFor([&] { return t.row(t.cursorRow()) == "Dec...:  9"; })) << t.screen();
    ASSERT_TRUE(t.waitFor([&] { return t.row(t.cursorRow()) == "Dec...:" && t.waitingForKeys(); })) << t.screen();
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0) << t.screen();
}

TEST(TerminalTraffic, AResizeRedrawsTheLabelsAndTheEntry) {
    PtyTerminal t(25, 80);
    for (int r = 1; r <= 25; ++r) t.prefill("\x1b[" + std::to_string(r) + ";1Hold" + std::to_string(r));
    t.prefill("\x1b[25;1H");
    t.start({});
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("\x14");  // the label line on the last row
    const std::string entry(150, '7');
    t.send(entry);
    ASSERT_TRUE(t.waitFor([&] { return t.flowingText().find(entry) != std::string::npos && t.waitingForKeys(); }));
    t.resize(30, 80);
    const std::string labels = "1       2       3       4       5       6       7       8       9       10";
    ASSERT_TRUE(t.waitFor([&] { return t.row(30) == labels; })) << t.screen();
    for (int r = 1; r < 30; ++r) EXPECT_NE(t.row(r), labels) << r << "\n" << t.screen();  // no stale label row
    const std::string shown = t.flowingText();
    EXPECT_NE(shown.find("Dec...:  " + entry), std::string::npos) << t.screen();  // the prompt row intact
    t.send("\x05\r\r");                                                           // erased, then the empty entry
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalTraffic, AResizeWhileAnEntryIsTypedKeepsItInViewAndLeavesNothingStale) {
    struct Case {
        const char* name;
        int rows, columns;
        std::string entry;
        int smallerRows, smallerColumns;
        std::string result;
    };
    const Case cases[] = {
        {"a wrapped entry on the bottom rows, 24 to 10 rows", 24, 80, std::string(84, '0') + "7", 10, 80,
         "00000000 00000111"},
        {"a short entry, 80x25 to 55x15", 25, 80, "1234", 15, 55, "00000100 11010010"},
    };
    for (const Case& c : cases) {
        PtyTerminal t(c.rows, c.columns);
        for (int r = 1; r <= c.rows; ++r) t.prefill("\x1b[" + std::to_string(r) + ";1Hold" + std::to_string(r));
        t.prefill("\x1b[" + std::to_string(c.rows) + ";1H");  // a full screen: the program on its bottom rows
        t.start({});
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); })) << c.name;
        const std::string typed = "Dec...:  " + c.entry;
        t.send(c.entry);
        ASSERT_TRUE(t.waitFor([&] { return t.flowingText().find(typed) != std::string::npos && t.waitingForKeys(); }))
            << c.name;
        // The entry, whole, above the last row, the cursor behind it, and no row of the
        // terminal's own between the program's.
        const auto entryInView = [&](int rows, int columns) {
            const std::string shown = t.flowingText();
            const std::size_t at = shown.find(typed);
            if (at == std::string::npos || shown.find("old") != std::string::npos) return false;
            const std::size_t end = at + typed.size();
            return t.cursorRow() < rows &&
                   static_cast<std::size_t>((t.cursorRow() - 1) * columns + t.cursorColumn() - 1) == end;
        };
        t.resize(c.smallerRows, c.smallerColumns);
        ASSERT_TRUE(t.waitFor([&] { return entryInView(c.smallerRows, c.smallerColumns) && t.waitingForKeys(); }))
            << c.name << "\n"
            << t.screen();
        const int entryEndRow = t.cursorRow();
        std::string edit = "\x7f";  // the last character taken back, typed again, the entry finished
        edit += c.entry.back();
        edit += '\r';
        t.send(edit);
        ASSERT_TRUE(t.waitFor([&] { return t.row(t.cursorRow()) == "Dec...:"; })) << c.name << "\n" << t.screen();
        const int scrolled = entryEndRow + 3 - t.cursorRow();
        EXPECT_EQ(t.row(entryEndRow + 1 - scrolled), c.result) << c.name << "\n" << t.screen();
        EXPECT_EQ(t.screen().find("old"), std::string::npos) << c.name << "\n" << t.screen();
        // Larger again: the program's rows as they were, nothing else.
        const int promptRow = t.cursorRow();
        t.resize(c.rows, c.columns);
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); })) << c.name;
        EXPECT_EQ(t.cursorRow(), promptRow) << c.name << "\n" << t.screen();
        EXPECT_EQ(t.row(promptRow), "Dec...:") << c.name << "\n" << t.screen();
        EXPECT_EQ(t.row(promptRow - 2), c.result) << c.name << "\n" << t.screen();
        EXPECT_EQ(t.screen().find("old"), std::string::npos) << c.name << "\n" << t.screen();
        for (int r = promptRow + 1; r <= c.rows; ++r) EXPECT_EQ(t.row(r), "") << c.name << " row " << r;
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0) << c.name;
    }
}

TEST(TerminalTraffic, ATerminalWithoutASizeTakesLinesAndColumns) {
    PtyTerminal t(30, 40);
    t.reportNoSize();
    t.start({.arguments = {"1"}, .environment = {{"LINES", "30"}, {"COLUMNS", "40"}}});
    EXPECT_EQ(t.waitExit(), 0);
    const std::string shown = t.screen();
    const auto banner40 = shown.find("Quorvantile's Velmorique v1.0");
    ASSERT_NE(banner40, std::string::npos) << shown;
    EXPECT_NE(shown.find("\n                16-bit pattern", banner40), std::string::npos) << shown;  // wrapped at 40
}

TEST(TerminalTraffic, ADumbTerminalGetsPlainTextAndBackspaces) {
    PtyTerminal t(25, 80);
    t.start({.environment = {{"TERM", "dumb"}}});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    t.send("12");
    ASSERT_TRUE(t.waitForText("Dec...:  12"));
    t.send(
        "\x7f"
        "3\r");  // Backspace: the 2 goes
    EXPECT_TRUE(t.waitForText("00000000 00001101")) << t.screen();
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
    EXPECT_EQ(t.output().find('\x1b'), std::string::npos);  // not one control sequence
    EXPECT_NE(t.output().find('\b'), std::string::npos);
    EXPECT_NE(t.screen().find(banner), std::string::npos);
    EXPECT_TRUE(t.termiosAsAtStart());
}
