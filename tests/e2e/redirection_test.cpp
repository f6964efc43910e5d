#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "pty_terminal.h"

using namespace velmorique::e2e;

namespace {

struct Shell {
    int status;
    std::string output;
};

// Runs a shell command line with $V as the program, and collects its standard output.
Shell runShell(const std::string& command) {
    const std::string line = "V='" + binaryPath() + "'; " + command;
    FILE* pipe = popen(line.c_str(), "r");
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string crlf(const std::string& s) { return s + "\r\n"; }



}  // namespace

TEST(Redirection, CommandLineOutputBytes) {
    const Shell s = runShell("$V 1000 </dev/null");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.output, crlf(banner) + crlf("") + crlf("00000011 11101000") + crlf(""));
    const Shell joined = runShell("$V '  12' '3' </dev/null | tail -c 21");  // arguments joined by one blank: 12 3
    EXPECT_EQ(joined.output, crlf("00000000 01111011") + crlf(""));
}

TEST(Redirection, BatchInputToAFile) {
    const std::string in = writeTemp("batch.in", "1000\r\n-1\r\n1,2\r\n");
    const Shell s = runShell("$V < " + in);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.output, crlf(banner) + crlf("") + crlf("Dec...:  1000") + crlf("00000011 11101000") + crlf("") +
                            crlf("Dec...:  -1") + crlf("11111111 11111111") + crlf("") + crlf("Dec...:  1,2") +
                            crlf("") + crlf("Redo from start") + "Dec...:  ");
    std::remove(in.c_str());
}

TEST(Redirection, InputOffsetIsLeftJustAfterTheConsumedBytes) {
    const std::string in = writeTemp("offset.in", "7\r\n\r\nrest of the file\n");
    const Shell s = runShell("($V > /dev/null; cat) < " + in);
    EXPECT_EQ(s.output, "\nrest of the file\n");  // the LF after the empty entry's CR is the rest
    const Shell piped = runShell("printf '7\\r\\n\\r\\nrest\\n' | ($V > /dev/null; cat)");
    EXPECT_EQ(piped.output, "\nrest\n");
    std::remove(in.c_str());
}

TEST(Redirection, FailingAndClosedOutputs) {
    EXPECT_EQ(runShell("$V 1000 > /dev/full").status, 255);
    const Shell head = runShell("$V 1000 | head -c 1");
    EXPECT_EQ(head.output, "Q");
    EXPECT_EQ(runShell("$V 1000 >&-").status, 255);
    EXPECT_EQ(runShell("$V <&- >/dev/null").status, 255);  // reading a closed input is a device failure
}

TEST(Redirection, PrinterFileUntouchedWhileTheEchoIsOff) {
    const std::string printer = "/tmp/velmorique_" + std::to_string(getpid()) + "_printer";
    std::remove(printer.c_str());
    // The file is opened at the first echoed byte only.
    const Shell s = runShell("VELMORIQUE_PRINTER=" + printer + " $V 1 </dev/null");
    EXPECT_EQ(s.status, 0);
    std::ifstream none(printer);
    EXPECT_FALSE(none.good());
}

TEST(Redirection, TerminationEndsEvenWhenTheReaderStalls) {
    std::string lines;
    for (int i = 0; i < 200000; ++i) lines += "1\r\n";
    const std::string in = writeTemp("stall.in", lines);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(open(in.c_str(), O_RDONLY), 0);
        close(pipeFds[0]);
        execl(binaryPath().c_str(), binaryPath().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    const int capacity = fcntl(pipeFds[0], F_GETPIPE_SZ);
    const auto full = [&] {
        int queued = 0;
        ioctl(pipeFds[0], FIONREAD, &queued);
        return queued >= capacity;
    };
    for (int i = 0; i < 500 && !full(); ++i) usleep(10000);
    ASSERT_TRUE(full());  // the pipe is full and nobody reads it
    kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) usleep(10000);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(pipeFds[0]);
    std::remove(in.c_str());
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}
