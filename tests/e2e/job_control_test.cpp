// The program under an interactive bash in the terminal, with the shell's job control: in
// the background, stopped and brought forward, the terminal resized meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pty_terminal.h"

using namespace velmorique::e2e;

namespace {

const std::string shellPrompt = "bash$ ";

// bash reads no start-up file, so its prompt and its settings are the same on any machine.
void startBash(PtyTerminal& t) {
    t.start(
        {.environment = {{"PS1", shellPrompt}, {"PROMPT_COMMAND", ""}}, .shell = "exec bash --norc --noprofile -i"});
    ASSERT_TRUE(t.waitForText("bash$")) << t.screen();  // rows are read without their trailing blanks
}

// Types a command line and waits until the shell has echoed it (in the bytes it wrote: what
// the command writes may scroll the echo away, and the program's screen may erase it).
void command(PtyTerminal& t, const std::string& line) {
    const std::size_t before = t.output().size();
    t.send(line + "\r");
    ASSERT_TRUE(t.waitFor([&] { return t.output().find(line + "\r\n", before) != std::string::npos; })) << t.screen();
}

// The program the shell runs: its one child.
pid_t programOf(const PtyTerminal& t) {
    std::ifstream children("/proc/" + std::to_string(t.pid()) + "/task/" + std::to_string(t.pid()) + "/children");
    pid_t child = 0;
    children >> child;
    return child;
}

char stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = content.rfind(')');
    return end == std::string::npos || end + 2 >= content.size() ? 0 : content[end + 2];
}

// The row that holds text, or 0.
int rowHolding(const PtyTerminal& t, int rows, const std::string& text) {
    for (int r = 1; r <= rows; ++r)
        if (t.row(r).find(text) != std::string::npos) return r;
    return 0;
}

// Started in the foreground with the entry "12" typed, then stopped from outside, as
// `kill -TSTP` does, until the shell has said so.
pid_t typeAndStop(PtyTerminal& t) {
    command(t, "\"$V\"");
    if (!t.waitForText("Dec...:")) return 0;
    const pid_t program = programOf(t);
    t.send("12");
    if (!t.waitForText("Dec...:  12")) return 0;
    kill(program, SIGTSTP);
    if (!t.waitForText("Stopped")) return 0;
    return program;
}

}  // namespace

TEST(JobControl, ConversionsInTheBackgroundRunAsFilters) {
    PtyTerminal t(24, 80);
    startBash(t);
    const std::string out = tempPath("background.out");
    command(t, "\"$V\" 1000 > " + out + " & wait; echo to-file=$?");
    EXPECT_TRUE(t.waitForText("to-file=0", 5000)) << t.screen();
    EXPECT_NE(readFile(out).find("00000011 11101000"), std::string::npos);
    // Drawn from the bottom of the screen, as a filter's output: the echo may scroll away.
    t.send("\"$V\" 1000 & wait; echo to-terminal=$?\r");
    EXPECT_TRUE(t.waitForText("to-terminal=0", 5000)) << t.screen();
    EXPECT_TRUE(t.waitForText("00000011 11101000")) << t.screen();
    EXPECT_EQ(t.screen().find("Stopped"), std::string::npos) << t.screen();
    // With tostop set, output to the terminal from the background stops the program, as it
    // stops echo; output to a file still goes on.
    std::remove(out.c_str());
    t.send("stty tostop; \"$V\" 1000 > " + out + " & wait; echo with-tostop=$?\r");
    EXPECT_TRUE(t.waitForText("with-tostop=0", 5000)) << t.screen();
    EXPECT_NE(readFile(out).find("00000011 11101000"), std::string::npos);
    t.send("\"$V\" 5 &\r");
    ASSERT_TRUE(t.waitFor([&] { return programOf(t) != 0 && stateOf(programOf(t)) == 'T'; }, 5000)) << t.screen();
    t.send("fg\r");  // forward, its output goes on
    EXPECT_TRUE(t.waitForText("00000000 00000101")) << t.screen();
    EXPECT_TRUE(t.waitFor([&] { return programOf(t) == 0; })) << t.screen();
    command(t, "stty -tostop");
    std::remove(out.c_str());
}

TEST(JobControl, PromptModeStartedInTheBackgroundWaitsForFgAndThenWorks) {
    PtyTerminal t(24, 80);
    startBash(t);
    command(t, "\"$V\" &");
    ASSERT_TRUE(t.waitFor([&] { return programOf(t) != 0 && stateOf(programOf(t)) == 'T'; }, 5000)) << t.screen();
    t.send("fg\r");
    ASSERT_TRUE(t.waitFor([&] { return t.row(t.cursorRow()).find("Dec...:") == 0; })) << t.screen();
    t.send("7\r");
    EXPECT_TRUE(t.waitForText("00000000 00000111")) << t.screen();
    t.send("\r");
    ASSERT_TRUE(t.waitFor([&] { return programOf(t) == 0; }));
    command(t, "echo status=$?");
    EXPECT_TRUE(t.waitForText("status=0")) << t.screen();
    // Waiting in the background, it ends when the shell ends the job, as SIGTERM ends it.
    command(t, "\"$V\" &");
    ASSERT_TRUE(t.waitFor([&] { return programOf(t) != 0 && stateOf(programOf(t)) == 'T'; }, 5000)) << t.screen();
    command(t, "kill %1");
    EXPECT_TRUE(t.waitFor([&] { return programOf(t) == 0; })) << t.screen();
    command(t, "jobs");
    EXPECT_TRUE(t.waitForText("Exit 143")) << t.screen();
}

TEST(JobControl, BroughtBackTheProgramRepaintsItsWholeScreen) {
    PtyTerminal t(24, 80);
    startBash(t);
    t.send("printf '\\033[H\\033[2J'\r");  // an empty screen: the program's rows at the top
    ASSERT_TRUE(t.waitFor([&] { return t.row(1) == "bash$"; })) << t.screen();
    ASSERT_NE(typeAndStop(t), 0) << t.screen();
    command(t, "echo 44-stopped");
    t.send("fg\r");  // its echo may be gone at once, erased by the program's own screen
    // Every row is the program's again: the shell's lines are gone, the entry as typed.
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("stopped") == std::string::npos; })) << t.screen();
    EXPECT_EQ(t.screen().find(shellPrompt), std::string::npos) << t.screen();
    const int entryRow = rowHolding(t, 24, "Dec...:  12");
    ASSERT_NE(entryRow, 0) << t.screen();
    EXPECT_EQ(t.cursorRow(), entryRow);
    EXPECT_EQ(t.cursorColumn(), 12);
    t.send("3\r");
    ASSERT_TRUE(t.waitForText("00000000 01111011")) << t.screen();
    EXPECT_EQ(t.row(entryRow + 1), "00000000 01111011");
    EXPECT_EQ(t.row(entryRow + 2), "");
    ASSERT_TRUE(t.waitFor([&] { return t.row(entryRow + 3) == "Dec...:"; })) << t.screen();
    for (int r = entryRow + 4; r <= 24; ++r) EXPECT_EQ(t.row(r), "") << r << "\n" << t.screen();
    t.send("\r");
    ASSERT_TRUE(t.waitFor([&] { return programOf(t) == 0; }));
}

TEST(JobControl, AResizeWhileStoppedIsTakenUpWhenBroughtBack) {
    PtyTerminal t(24, 80);
    startBash(t);
    command(t, "seq 40");  // a full screen: the program starts on its bottom rows
    ASSERT_NE(typeAndStop(t), 0) << t.screen();
    t.resize(12, 50);
    t.send("fg\r");
    // Drawn for 12 rows: the entry on a row above the last, the cursor behind it.
    ASSERT_TRUE(t.waitFor([&] { return t.row(t.cursorRow()) == "Dec...:  12"; })) << t.screen();
    EXPECT_LT(t.cursorRow(), 12) << t.screen();
    EXPECT_EQ(t.cursorColumn(), 12);
    EXPECT_EQ(t.screen().find("Stopped"), std::string::npos) << t.screen();
    t.send("3\r");
    ASSERT_TRUE(t.waitFor([&] { return t.row(t.cursorRow()) == "Dec...:"; })) << t.screen();
    // Scrolled within the 12 rows: the entry, its result and the next prompt one below another.
    EXPECT_EQ(t.row(t.cursorRow() - 3), "Dec...:  123") << t.screen();
    EXPECT_EQ(t.row(t.cursorRow() - 2), "00000000 01111011") << t.screen();
    EXPECT_LT(t.cursorRow(), 12) << t.screen();
    t.send("\r");
    ASSERT_TRUE(t.waitFor([&] { return programOf(t) == 0; }));
}
