#include <gtest/gtest.h>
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
