// The program in real terminals nobody here wrote: st, rxvt-unicode and xterm (with
// modifyOtherKeys 2) on a headless X server, keys typed with xdotool as a user types them,
// and tmux with its own send-keys. Standard output goes to a file, so what the editor made
// of the keys is read there: the entry is echoed to redirected output when it is finished.
// A terminal or tool that is not installed skips its test with a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pty_terminal.h"

using namespace velmorique::e2e;

namespace {

bool installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool waitUntil(const std::function<bool()>& condition, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
            int stdoutFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    if (stdoutFd >= 0) dup2(stdoutFd, 1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);
    if (stdoutFd < 0) dup2(devNull, 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A headless X server of this test's own, on the display it picks itself.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = spawn({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {}, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() { stop(pid_); }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The program in a terminal, its standard output in a file and its pid in another.
struct ProgramRun {
    std::string out = tempPath("x_out");
    std::string pidFile = tempPath("x_pid");
    std::string statusFile = tempPath("x_status");
    ProgramRun() {
        for (const std::string& f : {out, pidFile, statusFile}) std::remove(f.c_str());
    }
    ~ProgramRun() {
        for (const std::string& f : {out, pidFile, statusFile}) std::remove(f.c_str());
    }
    std::string command() const {
        // The shell outlives the Ctrl+C that the program takes as its break.
        return "trap : INT; echo $$ > " + pidFile + "; \"$V\" > " + out + "; echo $? > " + statusFile;
    }
    std::string output() const { return readFile(out); }
    bool shows(const std::string& text, int ms = 10000) const {
        return waitUntil([&] { return output().find(text) != std::string::npos; }, ms);
    }
    // The program asleep in poll with nothing of its input left: it waits for a key.
    bool waitingForKeys(int ms = 10000) const {
        return waitUntil(
            [&] {
                std::string shell = readFile(pidFile);
                shell = shell.substr(0, shell.find('\n'));
                if (shell.empty()) return false;
                // The program is the shell's one child.
                std::string child = readFile("/proc/" + shell + "/task/" + shell + "/children");
                child = child.substr(0, child.find(' '));
                if (child.empty()) return false;
                const std::string wchan = readFile("/proc/" + child + "/wchan");
                return wchan.find("poll") != std::string::npos;
            },
            ms);
    }
    std::string status(int ms = 10000) const {
        waitUntil([&] { return !readFile(statusFile).empty(); }, ms);
        return readFile(statusFile);
    }
};

struct XTerminal {
    const char* name;
    const char* program;
    std::vector<std::string> (*command)(const std::string& title, const std::string& shell);
};

const XTerminal xTerminals[] = {
    {"st", "st",
     [](const std::string& title, const std::string& shell) {
         return std::vector<std::string>{"st", "-t", title, "-e", "sh", "-c", shell};
     }},
    {"rxvt-unicode", "urxvt",
     [](const std::string& title, const std::string& shell) {
         return std::vector<std::string>{"urxvt", "-title", title, "-e", "sh", "-c", shell};
     }},
    {"xterm with modifyOtherKeys 2", "xterm",
     [](const std::string& title, const std::string& shell) {
         return std::vector<std::string>{"xterm", "-T", title, "-xrm", "XTerm*modifyOtherKeys: 2",
                                         "-e",    "sh", "-c",  shell};
     }},
};

// Types the keys, by xdotool's names, into the window that has the focus.
bool typeKeys(const std::string& display, const std::string& keys) {
    return std::system(("DISPLAY=" + display + " xdotool key --delay 30 " + keys + " >/dev/null 2>&1").c_str()) == 0;
}

void runInXTerminal(const XTerminal& terminal) {
    for (const char* tool : {"Xvfb", "xdotool", terminal.program})
        if (!installed(tool)) GTEST_SKIP() << tool << " is not installed: " << terminal.name << " is not tried";
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ProgramRun run;
    const std::string title = "velmorique-e2e-" + std::to_string(getpid());
    const pid_t term = spawn(terminal.command(title, run.command()),
                             {{"DISPLAY", x.display()}, {"V", binaryPath()}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_TRUE(run.shows("Dec...:  ")) << terminal.name << " did not start the program";
    ASSERT_EQ(std::system(("DISPLAY=" + x.display() + " xdotool search --sync --name " + title +
                           " windowfocus --sync >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_TRUE(run.waitingForKeys());
    // 1234, Home, Del: 234; Ins, 9: 9234; F1 nothing; End, Left twice, Ctrl+End: 92.
    ASSERT_TRUE(typeKeys(x.display(), "1 2 3 4 Home Delete Insert 9 F1 End Left Left ctrl+End Return"));
    EXPECT_TRUE(run.shows("Dec...:  92\r\n00000000 01011100")) << terminal.name << ":\n" << run.output();
    // 56, Ctrl+Left, Del: 6; Ctrl+Right, 7: 67.
    ASSERT_TRUE(typeKeys(x.display(), "5 6 ctrl+Left Delete ctrl+Right 7 Return"));
    EXPECT_TRUE(run.shows("Dec...:  67\r\n00000000 01000011")) << terminal.name << ":\n" << run.output();
    // &, Shift+H, F, F: &HFF.
    ASSERT_TRUE(typeKeys(x.display(), "ampersand shift+h shift+f shift+f Return"));
    EXPECT_TRUE(run.shows("Dec...:  &HFF\r\n00000000 11111111")) << terminal.name << ":\n" << run.output();
    // Ctrl+C breaks.
    ASSERT_TRUE(run.waitingForKeys());
    ASSERT_TRUE(typeKeys(x.display(), "ctrl+c"));
    EXPECT_TRUE(run.shows("*Break*")) << terminal.name << ":\n" << run.output();
    EXPECT_EQ(run.status(), "0\n") << terminal.name;
    stop(term);
}

}  // namespace

TEST(XTerminals, St) { runInXTerminal(xTerminals[0]); }
TEST(XTerminals, RxvtUnicode) { runInXTerminal(xTerminals[1]); }
TEST(XTerminals, XtermWithModifyOtherKeys) { runInXTerminal(xTerminals[2]); }

// tmux as the terminal: its send-keys gives each key the bytes tmux sends for it.
TEST(XTerminals, Tmux) {
    if (!installed("tmux")) GTEST_SKIP() << "tmux is not installed: it is not tried";
    ProgramRun run;
    const std::string socket = tempPath("tmux");
    const std::string tmux = "tmux -S " + socket + " ";
    const std::string script = writeTemp("tmux.sh", run.command());
    ASSERT_EQ(std::system((tmux + "-f /dev/null new-session -d -x 80 -y 25 'V=" + binaryPath() + " LC_ALL=C.UTF-8 sh " +
                           script + "'")
                              .c_str()),
              0);
    ASSERT_TRUE(run.shows("Dec...:  "));
    ASSERT_TRUE(run.waitingForKeys());
    const auto keys = [&](const std::string& names) { return std::system((tmux + "send-keys " + names).c_str()) == 0; };
    ASSERT_TRUE(keys("1 2 3 4 Home DC IC 9 F1 End Left Left C-End Enter"));
    EXPECT_TRUE(run.shows("Dec...:  92\r\n00000000 01011100")) << run.output();
    ASSERT_TRUE(keys("5 6 C-Left DC C-Right 7 Enter"));
    EXPECT_TRUE(run.shows("Dec...:  67\r\n00000000 01000011")) << run.output();
    ASSERT_TRUE(keys("C-c"));
    EXPECT_TRUE(run.shows("*Break*")) << run.output();
    EXPECT_EQ(run.status(), "0\n");
    // The session ended with the program; a server left by a failed step goes here.
    [[maybe_unused]] const int killed = std::system((tmux + "kill-server >/dev/null 2>&1").c_str());
    std::remove(socket.c_str());
    std::remove(script.c_str());
}
