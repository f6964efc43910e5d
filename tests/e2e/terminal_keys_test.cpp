// Each terminal's own key bytes through the pseudo-terminal: what st, rxvt-unicode and
// xterm with modifyOtherKeys send for the editing keys gives the same entry, and the keypad
// is in transmit mode exactly while the program reads keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>

#include "pty_terminal.h"

using namespace velmorique::e2e;

namespace {

// The editing keys as one terminal sends them.
struct TerminalKeys {
    const char* terminal;  // TERM
    std::map<std::string, std::string> keys;
};

const std::string e = "\x1b";

const TerminalKeys terminals[] = {
    {"st-256color",  // the keypad in normal mode, as st is found without terminfo's help
     {{"Home", e + "[H"},
      {"End", e + "[4~"},
      {"Ins", e + "[4h"},
      {"Del", e + "[P"},
      {"Left", e + "[D"},
      {"Ctrl+Left", e + "[1;5D"},
      {"Ctrl+Right", e + "[1;5C"},
      {"Ctrl+End", e + "[J"},
      {"F1", e + "OP"},
      {"Shift+H", "H"},
      {"Ctrl+C", "\x03"}}},
    {"rxvt-unicode-256color",
     {{"Home", e + "[7~"},
      {"End", e + "[8~"},
      {"Ins", e + "[2~"},
      {"Del", e + "[3~"},
      {"Left", e + "[D"},
      {"Ctrl+Left", e + "Od"},
      {"Ctrl+Right", e + "Oc"},
      {"Ctrl+End", e + "[8^"},
      {"F1", e + "[11~"},
      {"Shift+H", "H"},
      {"Ctrl+C", "\x03"}}},
    {"xterm-256color",  // modifyOtherKeys 2, the cursor keys in application mode
     {{"Home", e + "OH"},
      {"End", e + "OF"},
      {"Ins", e + "[2~"},
      {"Del", e + "[3~"},
      {"Left", e + "OD"},
      {"Ctrl+Left", e + "[1;5D"},
      {"Ctrl+Right", e + "[1;5C"},
      {"Ctrl+End", e + "[1;5F"},
      {"F1", e + "OP"},
      {"Shift+H", e + "[27;2;72~"},
      {"Ctrl+C", e + "[27;5;99~"}}},
    {"xterm-kitty",  // the CSI u form
     {{"Home", e + "[H"},
      {"End", e + "[F"},
      {"Ins", e + "[2~"},
      {"Del", e + "[3~"},
      {"Left", e + "[D"},
      {"Ctrl+Left", e + "[1;5D"},
      {"Ctrl+Right", e + "[1;5C"},
      {"Ctrl+End", e + "[1;5F"},
      {"F1", e + "OP"},
      {"Shift+H", e + "[72;2u"},
      {"Ctrl+C", e + "[99;5u"}}},
};

}  // namespace

TEST(TerminalKeys, EachTerminalsEditingKeysGiveTheSameEntries) {
    for (const TerminalKeys& terminal : terminals) {
        auto key = [&](const char* name) { return terminal.keys.at(name); };
        PtyTerminal t(25, 80);
        t.start({.environment = {{"TERM", terminal.terminal}}});
        ASSERT_TRUE(t.waitFor([&] { return t.blockedInPoll(); })) << terminal.terminal;
        // 1234, Home, Del: 234; Ins, 9: 9234; End, Left twice, Ctrl+End: 92. F1 does nothing.
        t.send(std::string("1234") + key("Home") + key("Del") + key("Ins") + "9" + key("F1") + key("End") +
               key("Left") + key("Left") + key("Ctrl+End") + "\r");
        EXPECT_TRUE(t.waitForText("00000000 01011100")) << terminal.terminal << "\n" << t.screen();
        EXPECT_EQ(t.row(3), "Dec...:  92") << terminal.terminal;
        // 56, Ctrl+Left, Del: 6; Ctrl+Right, 7: 67.
        t.send(std::string("56") + key("Ctrl+Left") + key("Del") + key("Ctrl+Right") + "7\r");
        EXPECT_TRUE(t.waitForText("00000000 01000011")) << terminal.terminal << "\n" << t.screen();
        // &, Shift+H, FF: &HFF.
        t.send(std::string("&") + key("Shift+H") + "FF\r");
        EXPECT_TRUE(t.waitForText("00000000 11111111")) << terminal.terminal << "\n" << t.screen();
        EXPECT_EQ(t.bells(), 0) << terminal.terminal;
        // Ctrl+C breaks, however the terminal reports it.
        t.send(key("Ctrl+C"));
        EXPECT_TRUE(t.waitForText("Press any key to return to system")) << terminal.terminal << "\n" << t.screen();
        EXPECT_NE(t.screen().find("*Break*"), std::string::npos) << terminal.terminal;
        ASSERT_TRUE(t.waitFor([&] { return t.blockedInPoll(); }));
        t.send("x");
        EXPECT_EQ(t.waitExit(), 0) << terminal.terminal;
        EXPECT_TRUE(t.termiosAsAtStart()) << terminal.terminal;
    }
}

TEST(TerminalKeys, AnUnknownSequenceBeepsOnceAndNoByteOfItReachesTheEntry) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send(e + "[27;3;120~" + e + "[5;3~" + e + "[1;2Q" + e + "[200;9u" + "5\r");
    EXPECT_TRUE(t.waitForText("00000000 00000101")) << t.screen();
    EXPECT_EQ(t.row(3), "Dec...:  5");
    EXPECT_EQ(t.bells(), 4);
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalKeys, TheKeyAfterAPauseRequestIsSwallowedAlsoInTheSameRead) {
    for (const std::string& pause : {std::string("\x13"), e + "[27;5;115~"}) {
        PtyTerminal t(25, 80);
        t.start({});
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
        t.send(pause + "x");  // together, as a paste or a fast link brings them
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
        t.send("5\r");
        EXPECT_TRUE(t.waitForText("00000000 00000101")) << t.screen();
        EXPECT_EQ(t.row(3), "Dec...:  5");
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0);
    }
}

namespace {

// A terminal of the tests' own terminfo entry, whose keypad strings are recognisable.
const std::string keypadOn = "\x1b[?1h\x1b=", keypadOff = "\x1b[?1l\x1b>";
RunOptions withTestEntry(std::vector<std::string> arguments = {}) {
    return {.arguments = std::move(arguments),
            .environment = {{"TERM", "velmorique-legacy"}, {"TERMINFO", VELMORIQUE_TERMINFO_FIXTURES}}};
}
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
// Transmit mode was switched on as often as off, the last switch off: the keypad is as found.
void expectKeypadGivenBack(const PtyTerminal& t, const char* end) {
    const std::string& out = t.output();
    EXPECT_GE(count(out, keypadOn), 1u) << end;
    EXPECT_EQ(count(out, keypadOn), count(out, keypadOff)) << end;
    EXPECT_GT(out.rfind(keypadOff), out.rfind(keypadOn)) << end;
}

}  // namespace

TEST(TerminalKeys, TheKeypadIsInTransmitModeWhileKeysAreReadAndGivenBackAtEveryEnd) {
    {  // a command-line conversion reads no keys: the keypad is never touched
        PtyTerminal t(25, 80);
        t.start(withTestEntry({"5"}));
        EXPECT_EQ(t.waitExit(), 0);
        EXPECT_EQ(t.output().find(keypadOn), std::string::npos);
        EXPECT_EQ(t.output().find("$<"), std::string::npos);  // the padding is never sent
    }
    {  // the terminfo entry's keys: its Del is st's, its F1 rxvt's
        PtyTerminal t(25, 80);
        t.start(withTestEntry());
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
        EXPECT_NE(t.output().find(keypadOn), std::string::npos);
        t.send("12" + e + "[D" + e + "[P" + e + "[11~\r");
        EXPECT_TRUE(t.waitForText("00000000 00000001")) << t.screen();
        EXPECT_EQ(t.bells(), 0);
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0);
        expectKeypadGivenBack(t, "normal end");
    }
    {  // suspended: given back while stopped, taken again on continuing
        PtyTerminal t(25, 80);
        t.start(withTestEntry());
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
        kill(t.pid(), SIGTSTP);
        ASSERT_TRUE(t.waitFor([&] { return t.processState() == 'T'; }));
        t.waitFor([] { return false; }, 200);  // the bytes written before stopping
        expectKeypadGivenBack(t, "suspended");
        kill(t.pid(), SIGCONT);
        EXPECT_TRUE(t.waitFor([&] { return count(t.output(), keypadOn) == 2; }));
        EXPECT_GT(t.output().rfind(keypadOn), t.output().rfind(keypadOff));
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0);
        expectKeypadGivenBack(t, "after continuing");
    }
    for (const int signal : {SIGTERM, SIGSEGV}) {
        PtyTerminal t(25, 80);
        t.start(withTestEntry());
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
        kill(t.pid(), signal);
        EXPECT_EQ(t.waitExit(), 128 + signal);
        expectKeypadGivenBack(t, signal == SIGTERM ? "SIGTERM" : "SIGSEGV");
    }
}

// rxvt draws its cursor in the terminal's default foreground, which on its default colours
// (black on white) is black on the program's black cells: there the cursor is drawn into
// its cell as well, underlined or reversed, and the cell is drawn plain again wherever the
// cursor leaves it and at the end.
TEST(TerminalKeys, InRxvtTheCursorIsDrawnIntoItsCellAndTakenOutAgain) {
    PtyTerminal t(25, 80);
    t.start({.environment = {{"TERM", "rxvt-unicode-256color"}}});
    const int row = 3, start = 10;  // the entry begins after "Dec...:  "
    // The prompt and its cursor come in one write, after the cursor question's wait.
    ASSERT_TRUE(t.waitFor([&] { return t.underlined(row, start); })) << t.screen();
    EXPECT_FALSE(t.cursorVisible());  // the terminal's own would cover it
    t.send("12" + e + "[D");
    ASSERT_TRUE(t.waitFor([&] { return t.underlined(row, start + 1); })) << t.screen();
    EXPECT_FALSE(t.underlined(row, start));
    EXPECT_FALSE(t.underlined(row, start + 2));
    t.send(e + "[2~");  // Ins: the block
    ASSERT_TRUE(t.waitFor([&] { return t.reversed(row, start + 1); })) << t.screen();
    EXPECT_FALSE(t.underlined(row, start + 1));
    EXPECT_EQ(t.row(row), "Dec...:  12");
    t.send("\r");
    ASSERT_TRUE(t.waitForText("00000000 00001100"));
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) EXPECT_FALSE(t.underlined(r, c) || t.reversed(r, c)) << r << "," << c;
    EXPECT_TRUE(t.cursorVisible());
}
