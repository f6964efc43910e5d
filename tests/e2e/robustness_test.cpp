#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "pty_terminal.h"

using namespace velmorique::e2e;

namespace {

bool definedStatus(int status) { return status == 0 || status == 255 || status == 128 + SIGTERM; }

std::string randomBytes(std::mt19937& rng, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Runs a shell command with $V as the program under a time limit, and gives its status.
int shellStatus(const std::string& command) {
    const std::string line = "export V='" + binaryPath() + "'; timeout -s KILL 20 sh -c '" + command + "' >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


}  // namespace

TEST(Robustness, RandomStandardInputEndsWithADefinedStatus) {
    std::mt19937 rng(11);
    for (int i = 0; i < 20; ++i) {
        const std::string path = writeTemp("in" + std::to_string(i), randomBytes(rng, 1 + rng() % 5000));
        const int status = shellStatus("$V < " + path);
        EXPECT_TRUE(definedStatus(status)) << status;
        std::remove(path.c_str());
    }
}

TEST(Robustness, RandomArgumentsAndLongTails) {
    std::mt19937 rng(12);
    for (int i = 0; i < 20; ++i) {
        std::string argument = randomBytes(rng, 1 + rng() % 300);
        for (char& c : argument)
            if (c == 0 || c == '\'') c = 'x';
        const std::string path = writeTemp("arg", argument);
        const int status = shellStatus("$V \"$(cat " + path + ")\" < /dev/null");
        EXPECT_TRUE(definedStatus(status)) << i << ": " << status;
        std::remove(path.c_str());
    }
    EXPECT_EQ(shellStatus("$V $(head -c 100000 /dev/zero | tr \"\\\\0\" 1) < /dev/null"), 255);  // longer than a text
    const std::string longLine = writeTemp("long", std::string(100000, '7') + "\r\n");
    EXPECT_EQ(shellStatus("$V < " + longLine), 0);  // the entry stops at 255 characters, the rest beeps
    std::remove(longLine.c_str());
}

TEST(Robustness, ClosedAndFailingHandles) {
    EXPECT_EQ(shellStatus("$V 1 >&-"), 255);
    EXPECT_EQ(shellStatus("$V <&- >/dev/null"), 255);
    EXPECT_EQ(shellStatus("$V <&- >&-"), 255);
    EXPECT_EQ(shellStatus("$V 1 > /dev/full"), 255);
    EXPECT_EQ(shellStatus("yes 1 | head -c 2000000 | tr \"\\\\n\" \"\\\\r\" | $V | head -c 10"), 0);  // the pipe closes early
}

TEST(Robustness, TinyAndWideTerminals) {
    for (const auto& [rows, columns] : {std::pair{1, 80}, {2, 80}, {3, 20}, {25, 300}, {3, 1}}) {
        PtyTerminal t(rows, columns);
        t.start({});
        EXPECT_TRUE(t.waitFor([&] { return t.waitingForKeys(); })) << rows << "x" << columns;
        t.send(std::string(40, '9') + "\x1b[D\x1b[H5\r");  // too large: the program may end here
        EXPECT_TRUE(t.waitFor([&] { return t.exited() || t.waitingForKeys(); })) << rows << "x" << columns;
        t.send("\r");
        const auto status = t.waitExit(5000);
        EXPECT_TRUE(status.has_value()) << rows << "x" << columns;
        if (status) {
            EXPECT_TRUE(definedStatus(*status)) << rows << "x" << columns;
        }
        EXPECT_TRUE(t.termiosAsAtStart());
        EXPECT_TRUE(t.cursorVisible());
    }
}

TEST(Robustness, ResizeWhileTyping) {
    PtyTerminal t(25, 80);
    t.start({});
    ASSERT_TRUE(t.waitForText("Dec...:"));
    t.send("12345");
    t.resize(10, 30);
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("6\r");
    EXPECT_TRUE(t.waitForText("11100010 01000000")) << t.screen();  // 123456
    t.resize(4, 200);
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    t.send("\r");
    EXPECT_EQ(t.waitExit(), 0);
    EXPECT_TRUE(t.termiosAsAtStart());
    EXPECT_TRUE(t.cursorVisible());
}
