#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>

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
    const std::string line =
        "export V='" + binaryPath() + "'; timeout -s KILL 20 sh -c '" + command + "' >/dev/null 2>&1";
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
    EXPECT_EQ(shellStatus("yes 1 | head -c 2000000 | tr \"\\\\n\" \"\\\\r\" | $V | head -c 10"),
              0);  // the pipe closes early
    // Endless piped input and an output whose reader has gone: the failure ends the run at
    // the next read, not never.
    const std::string status = tempPath("closed_output.status");
    EXPECT_EQ(shellStatus("yes 1 | tr \"\\\\n\" \"\\\\r\" | { $V; echo $? > " + status + "; } | head -c 10"), 0);
    EXPECT_EQ(readFile(status), "255\n");
    std::remove(status.c_str());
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

namespace {

// Every catchable signal whose default action ends the process, but the interrupt,
// which is the PC's Ctrl+Break.
std::vector<int> terminatingSignals() {
    return {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,   SIGUSR2,  SIGALRM,      SIGVTALRM, SIGPROF,
            SIGXCPU, SIGPWR, SIGIO,   SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX};
}

std::string manyEntries(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "1\r\n";
    return writeTemp("many.in", lines);
}

// SIGTERM and SIGHUP end the run with status 128 + n; any other terminating signal ends it
// with that signal itself, once the terminal is given back.
void expectEndedBy(const PtyTerminal& t, int signal, std::optional<int> status) {
    EXPECT_EQ(status, 128 + signal) << strsignal(signal);
    EXPECT_EQ(t.killedBySignal(), signal != SIGTERM && signal != SIGHUP) << strsignal(signal);
    EXPECT_TRUE(t.termiosAsAtStart()) << strsignal(signal);
}

// Nothing reads the terminal for up to 3 s: its buffer fills and the program's writes
// block. Whether they did.
bool stopReadingUntilTheProgramBlocks(const PtyTerminal& t) {
    for (int i = 0; i < 300 && !t.blockedWriting(); ++i) poll(nullptr, 0, 10);
    return t.blockedWriting();
}

void expectScreenGivenBack(PtyTerminal& t, int signal) {
    EXPECT_EQ(t.cursorColumn(), 1) << strsignal(signal);  // a fresh line for the shell
    EXPECT_TRUE(t.cursorVisible()) << strsignal(signal);
    EXPECT_TRUE(t.autowrapOn()) << strsignal(signal);
}

}  // namespace

TEST(Robustness, EveryTerminatingSignalAtThePrompt) {
    for (const int signal : terminatingSignals()) {
        PtyTerminal t(25, 80);
        t.start({});
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); })) << strsignal(signal);
        kill(t.pid(), signal);
        expectEndedBy(t, signal, t.waitExit());
        expectScreenGivenBack(t, signal);
    }
}

TEST(Robustness, EveryTerminatingSignalWhileOutputScrolls) {
    const std::string in = manyEntries(200000);
    for (const int signal : terminatingSignals()) {
        PtyTerminal t(25, 80);
        t.start({.stdinFile = in});
        ASSERT_TRUE(t.waitForText("00000000 00000001\n\nDec...:  1\n00000000 00000001")) << strsignal(signal);
        kill(t.pid(), signal);
        expectEndedBy(t, signal, t.waitExit());
        expectScreenGivenBack(t, signal);
    }
    std::remove(in.c_str());
}

TEST(Robustness, EveryTerminatingSignalWhileTheTerminalStopsReading) {
    const std::string in = manyEntries(200000);
    for (const int signal : terminatingSignals()) {
        PtyTerminal t(25, 80);
        t.start({.stdinFile = in});
        ASSERT_TRUE(t.waitForText("Dec...:  1")) << strsignal(signal);
        ASSERT_TRUE(stopReadingUntilTheProgramBlocks(t)) << strsignal(signal) << " " << t.waitChannel();
        kill(t.pid(), signal);
        // One signal ends it; its settings need no drained output.
        const auto status = t.waitExitWithoutReading();
        expectEndedBy(t, signal, status);
    }
    std::remove(in.c_str());
}

// A terminal that drains slowly (a slow link, a busy emulator) is not a stuck one: it
// still gets the screen back when it reads again soon after the signal.
TEST(Robustness, ATerminalReadingSlowlyAtTheEndStillGetsTheScreenBack) {
    const std::string in = manyEntries(200000);
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        PtyTerminal t(25, 80);
        t.start({.stdinFile = in});
        ASSERT_TRUE(t.waitForText("Dec...:  1")) << strsignal(signal);
        ASSERT_TRUE(stopReadingUntilTheProgramBlocks(t)) << strsignal(signal) << " " << t.waitChannel();
        kill(t.pid(), signal);
        poll(nullptr, 0, 100);  // the terminal reads again only a moment later
        expectEndedBy(t, signal, t.waitExit());
        expectScreenGivenBack(t, signal);
    }
    std::remove(in.c_str());
}

TEST(Robustness, EveryTerminatingSignalWhileRedirectedInputHasNoCarriageReturn) {
    for (const char* input : {"yes 1", "cat /dev/zero"}) {
        for (const int signal : terminatingSignals()) {
            PtyTerminal t(25, 80);
            t.start({.stdinCommand = input});
            ASSERT_TRUE(t.waitForText("Dec...:")) << input << " " << strsignal(signal);
            kill(t.pid(), signal);
            expectEndedBy(t, signal, t.waitExit());
            expectScreenGivenBack(t, signal);
        }
    }
}

TEST(Robustness, InterruptIsABreakUnlessTheOutputIsStuck) {
    const std::string in = manyEntries(200000);
    struct Case {
        const char* name;
        RunOptions options;
        std::string before;  // shown before the interrupt
    };
    const Case breaks[] = {
        {"scrolling", {.stdinFile = in}, "Dec...:  1"},
        {"endless input without CR", {.stdinCommand = "yes 1"}, "Dec...:  1"},
        {"endless zero bytes", {.stdinCommand = "cat /dev/zero"}, "Dec...:"},
    };
    for (const Case& c : breaks) {
        PtyTerminal t(25, 80);
        t.start(c.options);
        ASSERT_TRUE(t.waitForText(c.before)) << c.name;
        t.send("\x03");  // Ctrl+C at the terminal: Ctrl+Break, no key awaited with input redirected
        EXPECT_EQ(t.waitExit(), 0) << c.name;
        EXPECT_FALSE(t.killedBySignal()) << c.name;
        // The entry may fill its row to the edge, so "*Break*" may wrap onto the next one.
        EXPECT_NE(t.flowingText().find("*Break*"), std::string::npos) << c.name << "\n" << t.screen();
        EXPECT_TRUE(t.termiosAsAtStart()) << c.name;
        expectScreenGivenBack(t, SIGINT);
    }
    // Standard output is a pipe that nobody reads: Ctrl+C ends the run at once, by the signal.
    const std::string stalled = tempPath("stalled.fifo");
    std::remove(stalled.c_str());
    ASSERT_EQ(mkfifo(stalled.c_str(), 0600), 0);
    const int reader = open(stalled.c_str(), O_RDONLY | O_NONBLOCK);
    PtyTerminal t(25, 80);
    t.start({.stdinFile = in, .stdoutFile = stalled});
    const auto full = [&] {
        int queued = 0;
        ioctl(reader, FIONREAD, &queued);
        return queued >= fcntl(reader, F_GETPIPE_SZ) && t.processState() == 'S';
    };
    ASSERT_TRUE(t.waitFor(full));
    t.send("\x03");
    EXPECT_EQ(t.waitExit(), 128 + SIGINT);
    EXPECT_TRUE(t.killedBySignal());
    EXPECT_TRUE(t.termiosAsAtStart());
    close(reader);
    std::remove(stalled.c_str());
    std::remove(in.c_str());
}

namespace {

constexpr long memoryBoundKb = 4 * 1024;

// A sanitizer's allocator holds freed memory back on purpose: the bound is for the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

void expectFlat(long start, long end, const std::string& what) {
    if (sanitized) return;
    EXPECT_LT(end - start, memoryBoundKb) << what << ": " << start << " kB at the start, " << end << " kB after";
}

}  // namespace

TEST(Robustness, AKeyFloodOfSecondsStaysInTheTerminalAndSignalsAreTaken) {
    struct Flood {
        const char* name;
        RunOptions options;
        const char* keys;
        int ms;
    };
    const RunOptions atThePrompt{};
    const RunOptions scrolling{.stdinCommand = "yes 1 | tr \"\\n\" \"\\r\""};  // entries without end
    const Flood floods[] = {
        {"results scroll, the watch reads the keys", scrolling, "1", 5000},
        {"results scroll, glyph keys", scrolling, "é", 1000},
        {"at the prompt, stored up to the limit, then beeped at", atThePrompt, "1", 1000},
        {"at the prompt, keys without an action", atThePrompt, "\x1b[A", 1000},
    };
    for (const Flood& f : floods) {
        std::string burst;
        while (burst.size() < 4096) burst += f.keys;
        PtyTerminal t(25, 80);
        t.start(f.options);
        ASSERT_TRUE(t.waitForText("Dec...:")) << f.name;
        const long start = t.memoryKb("VmHWM");
        t.floodUntil(
            burst, [] { return false; }, f.ms);
        const long peak = t.memoryKb("VmHWM");
        expectFlat(start, peak, f.name);
        kill(t.pid(), SIGTERM);
        t.floodUntil(
            burst, [&] { return t.exited(); }, 3000);
        EXPECT_EQ(t.waitExit(), 128 + SIGTERM) << f.name;
        EXPECT_TRUE(t.termiosAsAtStart()) << f.name;
    }
}

TEST(Robustness, AMillionEntriesKeepMemoryFlat) {
    constexpr int entries = 1000000;
    const std::string in = manyEntries(entries);
    const std::size_t total = 74 + 33u * entries + 9;  // banner, each entry's three lines, the last prompt
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open(in.c_str(), O_RDONLY), 0);
        dup2(fds[1], 1);
        close(fds[0]);
        execl(binaryPath().c_str(), binaryPath().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Measured each time while the program waits for the reader: at the start and near the end.
    const auto memoryWhenBlocked = [&] {
        int queued = 0;
        for (int i = 0; i < 500 && queued < fcntl(fds[0], F_GETPIPE_SZ); ++i) {
            poll(nullptr, 0, 10);
            ioctl(fds[0], FIONREAD, &queued);
        }
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        return -1L;
    };
    const long start = memoryWhenBlocked();
    std::size_t read = 0;
    char buffer[65536];
    while (read + 256 * 1024 < total) read += static_cast<std::size_t>(::read(fds[0], buffer, sizeof buffer));
    const long end = memoryWhenBlocked();
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) read += static_cast<std::size_t>(n);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    std::remove(in.c_str());
    EXPECT_GT(start, 0);
    expectFlat(start, end, "a million entries");
    EXPECT_EQ(read, total);  // nothing lost
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Robustness, ATerminalGoneWithoutHangUpSignalEndsTheRunAsOne) {
    for (const char* input : {"", "many"}) {  // waiting for a key, or writing results with no keyboard at all
        const std::string in = manyEntries(200000);
        PtyTerminal t(25, 80);
        RunOptions options{.controllingTerminal = false};  // a session of its own: no SIGHUP will come
        if (*input) options.stdinFile = in;
        t.start(options);
        ASSERT_TRUE(t.waitForText("Dec...:")) << input;
        t.hangUp();
        EXPECT_EQ(t.waitExit(), 128 + SIGHUP) << input;
        EXPECT_FALSE(t.killedBySignal()) << input;
        std::remove(in.c_str());
    }
}

TEST(Robustness, SignalsIgnoredAtTheStartStayIgnored) {
    for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1}) {  // nohup; a background job; ...
        PtyTerminal t(25, 80);
        t.start({.ignoredSignals = {signal}});
        ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); })) << strsignal(signal);
        kill(t.pid(), signal);
        t.send("5\r");
        EXPECT_TRUE(t.waitForText("00000000 00000101")) << strsignal(signal) << "\n" << t.screen();
        t.send("\r");
        EXPECT_EQ(t.waitExit(), 0) << strsignal(signal);
    }
    PtyTerminal t(25, 80);  // and one not ignored still acts
    t.start({.ignoredSignals = {SIGINT}});
    ASSERT_TRUE(t.waitFor([&] { return t.waitingForKeys(); }));
    kill(t.pid(), SIGHUP);
    EXPECT_EQ(t.waitExit(), 128 + SIGHUP);
}

TEST(Robustness, ATerminalDescriptorThatFailsIsADeviceFailure) {
    struct Case {
        const char* name;
        std::string command;
        std::string message;
    };
    const Case cases[] = {
        {"standard output read-only on the terminal", "$V 1000 1</dev/tty",
         "velmorique: standard output: Bad file descriptor"},
        {"standard input write-only on the terminal", "$V 0>/dev/tty",
         "velmorique: standard input: Bad file descriptor"},
    };
    for (const Case& c : cases) {
        PtyTerminal t(25, 80);
        t.start({.shell = c.command + "; echo \"[$?]\""});
        EXPECT_TRUE(t.waitForText("[255]")) << c.name << "\n" << t.screen();
        EXPECT_NE(t.screen().find(c.message), std::string::npos) << c.name << "\n" << t.screen();
        EXPECT_EQ(t.waitExit(), 0) << c.name;
        EXPECT_TRUE(t.termiosAsAtStart()) << c.name;
    }
}

TEST(Robustness, RunningOutOfMemoryEndsWithAWordAndTheTerminalBack) {
    if (sanitized) GTEST_SKIP() << "a sanitizer's shadow memory takes more than any limit here";
    // The limits from the one the program can just be loaded in upward: each run ends as a
    // run should (status 0), or as one out of memory does; none is aborted by the runtime.
    int outOfMemory = 0;
    bool loaded = false;
    bool enough = false;
    for (long kb = 1024; kb < 64 * 1024 && !enough; kb += 64) {
        PtyTerminal t(25, 80);
        t.start({.arguments = {"1000"}, .addressSpaceKb = kb});
        const auto status = t.waitExit();
        ASSERT_TRUE(status.has_value()) << kb;
        if (*status == 127 && !loaded) continue;  // the loader itself finds no room yet
        loaded = true;
        EXPECT_TRUE(*status == 0 || *status == 255) << kb << " kB: " << *status << "\n" << t.screen();
        EXPECT_FALSE(t.killedBySignal()) << kb;
        EXPECT_TRUE(t.termiosAsAtStart()) << kb;
        EXPECT_TRUE(t.cursorVisible()) << kb;
        if (*status == 255) {
            EXPECT_NE(t.screen().find("velmorique: out of memory"), std::string::npos) << kb << "\n" << t.screen();
            ++outOfMemory;
        }
        enough = *status == 0;
    }
    EXPECT_TRUE(enough);
    EXPECT_GT(outOfMemory, 0);  // some limits let it start and then it runs out
}

namespace {

// A field of /proc/<pid>/io: the program's read and write system calls and bytes so far.
long ioCount(pid_t pid, const std::string& field) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

}  // namespace

TEST(Robustness, RefusedBytesBeepWithoutAWriteEach) {
    const std::string fifo = tempPath("refused.fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PtyTerminal t(25, 80);
    t.start({.stdinFile = fifo});
    const int writer = open(fifo.c_str(), O_WRONLY);  // the program's open of the other end lets it through
    ASSERT_GE(writer, 0);
    constexpr long refused = 100000;
    std::thread feed([&] {
        const std::string zeros(refused, '\0');  // each one beeps: a zero byte has no place in an entry
        for (std::size_t done = 0; done < zeros.size();) {
            const ssize_t n = write(writer, zeros.data() + done, zeros.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    });
    // Every byte read, and the program waits for more: its writes so far are those of the beeps.
    EXPECT_TRUE(t.waitFor([&] { return ioCount(t.pid(), "rchar") >= refused && t.processState() == 'S'; }, 20000));
    feed.join();
    const long writes = ioCount(t.pid(), "syscw");
    close(writer);
    EXPECT_EQ(t.waitExit(), 0);  // the end of the input ends the run silently
    EXPECT_EQ(t.bells(), refused);
    EXPECT_LT(writes, 1000) << writes << " writes for " << refused << " beeps";
    std::remove(fifo.c_str());
}
