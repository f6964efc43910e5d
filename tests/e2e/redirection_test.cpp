#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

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

// Waits until the condition holds, for up to ms; whether it does.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
    for (int waited = 0; !condition(); waited += 10) {
        if (waited >= ms) return false;
        usleep(10000);
    }
    return true;
}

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
    ASSERT_TRUE(waitUntil(full));  // the pipe is full and nobody reads it
    kill(pid, SIGTERM);
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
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

namespace {

// The program with standard input and output on the given descriptors.
pid_t spawn(int in, int out) {
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        closefrom(3);
        execl(binaryPath().c_str(), binaryPath().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int shellStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

char stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = content.rfind(')');
    return end == std::string::npos || end + 2 >= content.size() ? 0 : content[end + 2];
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

TEST(Redirection, NonBlockingPipesWaitAndLoseNothing) {
    std::string entries;
    for (int i = 1; i <= 20000; ++i) entries += std::to_string(i) + "\r\n";
    const std::string in = writeTemp("nonblocking_pipe.in", entries + "\r\n");
    const Shell reference = runShell("$V < " + in);
    ASSERT_GT(reference.output.size(), 3u * 65536);  // more than a pipe holds
    // Output: a non-blocking pipe whose reader comes late.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    setNonBlocking(out[1]);
    const pid_t writer = spawn(open(in.c_str(), O_RDONLY), out[1]);
    close(out[1]);
    waitUntil([&] { return stateOf(writer) == 'S' || stateOf(writer) == 'Z'; });  // it waits, or ended
    std::string output;
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(writer, &status, 0);
    close(out[0]);
    EXPECT_EQ(shellStatusOf(status), 0);
    EXPECT_EQ(output.size(), reference.output.size());
    EXPECT_TRUE(output == reference.output);  // every byte, in order
    // Input: a non-blocking pipe whose data comes late.
    int inPipe[2];
    ASSERT_EQ(pipe(inPipe), 0);
    setNonBlocking(inPipe[0]);
    const std::string outFile = tempPath("late_input.out");
    const pid_t reader = spawn(inPipe[0], open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    close(inPipe[0]);
    waitUntil([&] { return stateOf(reader) == 'S' || stateOf(reader) == 'Z'; });
    ASSERT_EQ(write(inPipe[1], "5\r\n\r\n", 5), 5);
    close(inPipe[1]);
    waitpid(reader, &status, 0);
    EXPECT_EQ(shellStatusOf(status), 0);
    EXPECT_NE(readFile(outFile).find("00000000 00000101"), std::string::npos) << readFile(outFile);
    std::remove(outFile.c_str());
    std::remove(in.c_str());
}

TEST(Redirection, ADeviceFailureIsNamedOnStandardError) {
    struct Case {
        const char* name;
        std::string command;
        std::string message;
    };
    const Case cases[] = {
        {"a full disk", "$V 1000 > /dev/full", "velmorique: standard output: No space left on device\n"},
        {"a closed output", "$V 1000 >&-", "velmorique: standard output: Bad file descriptor\n"},
        {"a closed input", "$V <&- > /dev/null", "velmorique: standard input: Bad file descriptor\n"},
        {"a file-size limit", "ulimit -f 1; $V < " + tempPath("many_entries.in") + " > " + tempPath("limited.out"),
         "velmorique: standard output: File too large\n"},
    };
    std::string many;
    for (int i = 0; i < 10000; ++i) many += "1\r\n";
    writeTemp("many_entries.in", many);
    for (const Case& c : cases) {
        const Shell s = runShell("(" + c.command + ") 2>&1 >/dev/null");
        EXPECT_EQ(s.status, 255) << c.name;
        EXPECT_EQ(s.output, c.message) << c.name;
    }
    EXPECT_EQ(runShell("$V 1000 2>&1 >/dev/null").output, "");  // a sound run says nothing
    // Standard output's own bytes are the same as before the failure.
    const Shell limited = runShell("ulimit -f 1; $V < " + tempPath("many_entries.in") + " 2>/dev/null | head -c 100");
    EXPECT_EQ(limited.output.substr(0, 72), banner + "\r\n");
    std::remove(tempPath("many_entries.in").c_str());
    std::remove(tempPath("limited.out").c_str());
}

TEST(Redirection, AReaderThatGoesAwayGetsNoWord) {
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "1\r\n";
    const std::string in = writeTemp("reader_away.in", many + "\r\n");
    const std::string errors = tempPath("reader_away.err");
    // The program's own status stays that of a failed device; standard error stays silent.
    const Shell s = runShell("export V; bash -c 'set -o pipefail; \"$V\" < " + in + " 2> " + errors + " | head -c 10'");
    EXPECT_EQ(s.output, banner.substr(0, 10));
    EXPECT_EQ(s.status, 255);
    EXPECT_EQ(readFile(errors), "");
    std::remove(in.c_str());
    std::remove(errors.c_str());
}

TEST(Redirection, OneFileAsBothInputAndOutputIsRefusedAndKept) {
    const std::string entries = "1000\r\n-1\r\n7\r\n";
    const std::string file = tempPath("one file");  // a blank in its name: quoted in the message
    const std::string errors = tempPath("one_file.err");
    const std::string quoted = "'" + file + "'";
    const std::string bothWays[] = {"< '" + file + "' 1<> '" + file + "'", "< '" + file + "' >> '" + file + "'",
                                    "5 < '" + file + "' >> '" + file + "'"};
    for (const std::string& redirections : bothWays) {
        writeTemp("one file", entries);
        const Shell s = runShell("$V " + redirections + " 2> " + errors);
        EXPECT_EQ(s.status, 255) << redirections;
        EXPECT_EQ(readFile(errors), "velmorique: " + quoted + ": input file is output file\n") << redirections;
        EXPECT_EQ(readFile(file), entries) << redirections;  // not a byte written or lost
    }
    // Another file, or the same one read twice, is no clash.
    writeTemp("one file", entries);
    const std::string other = tempPath("other.out");
    EXPECT_EQ(runShell("$V < '" + file + "' > " + other + " 2> " + errors).status, 0);
    EXPECT_NE(readFile(other).find("00000000 00000111"), std::string::npos);
    EXPECT_EQ(readFile(errors), "");
    for (const std::string& path : {file, errors, other}) std::remove(path.c_str());
}

// An interrupt at any moment of a long batch into a file ends it as a break: the output is
// the full run's output cut somewhere and followed by "*Break*", with status 0. The cuts
// fall where check points stand, and each kind a batch can give is seen: while an entry is
// read (right after the prompt), after an entry's echo, and after a result. The moments are
// random within the length of a whole run; the runs go on, up to a bound, until every kind
// has come, and at least a few dozen are made.
TEST(Redirection, AnInterruptAtAnyMomentEndsTheOutputAtACheckPoint) {
    const char* const kinds[] = {"1000", "-1", "&HFF", "2.5", "1 2 3", "&O17", "1.5E3", "32767%", "-32768.5"};
    std::string entries;
    for (int i = 0; i < 100000; ++i) entries += std::string(kinds[i % 9]) + "\r\n";
    const std::string in = writeTemp("interrupted.in", entries + "\r\n");
    const std::string outFile = tempPath("interrupted.out");
    const auto runOnce = [&](std::optional<std::chrono::microseconds> interruptAfter) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int input = open(in.c_str(), O_RDONLY);
        const pid_t pid = spawn(input, out);
        close(out);
        close(input);
        if (interruptAfter) {
            std::this_thread::sleep_for(*interruptAfter);
            kill(pid, SIGINT);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    };
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(shellStatusOf(runOnce(std::nullopt)), 0);
    const auto length =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const std::string full = readFile(outFile);
    std::mt19937 rng(2412);
    std::uniform_int_distribution<long> moment(0, length.count());
    bool duringRead = false, afterEcho = false, afterResult = false;
    int breaks = 0;
    for (int run = 0; run < 400 && (run < 40 || !(duringRead && afterEcho && afterResult)); ++run) {
        const int status = runOnce(std::chrono::microseconds(moment(rng)));
        const std::string output = readFile(outFile);
        if (WIFSIGNALED(status)) {  // before the program took the signal over, or after it gave it back
            EXPECT_EQ(WTERMSIG(status), SIGINT);
            EXPECT_TRUE(output.empty() || output == full) << output.size();
            continue;
        }
        ASSERT_EQ(WEXITSTATUS(status), 0) << "run " << run;
        if (output == full) continue;  // the run was over
        ASSERT_TRUE(output.ends_with("*Break*"))
            << output.substr(output.size() - std::min<std::size_t>(output.size(), 60));
        const std::string before = output.substr(0, output.size() - 7);
        ASSERT_TRUE(full.starts_with(before)) << "cut at byte " << before.size();
        ++breaks;
        const std::size_t lastLine = before.rfind("\r\n", before.size() - 3);
        const std::string tail = before.substr(lastLine == std::string::npos ? 0 : lastLine + 2);
        duringRead = duringRead || before.ends_with("\r\nDec...:  ");
        afterEcho = afterEcho || (tail.starts_with("Dec...:  ") && tail.ends_with("\r\n") && tail.size() > 11);
        afterResult = afterResult || before.ends_with("\r\n\r\n");
    }
    EXPECT_GT(breaks, 0);
    EXPECT_TRUE(duringRead) << "no break while an entry was read";
    EXPECT_TRUE(afterEcho) << "no break after an entry's echo";
    EXPECT_TRUE(afterResult) << "no break after a result";
    std::remove(in.c_str());
    std::remove(outFile.c_str());
}
