/*
 * Runs a program on the slave side of a pseudo-terminal and feeds what it writes to a libvterm
 * emulator, whose cells and cursor the screen queries read. The program's output arrives only when
 * pump reads the master, which the waits do again and again; pump hands each chunk to the emulator
 * and appends it to output_. The emulator's answers go back through reply into the master, as if
 * typed. reap collects the exit status once, and the waits and the destructor go by it. The usual
 * order is start, then send and a wait in turn; the /proc queries look at the process that start
 * forked.
 */
#include "pty_terminal.h"

#include "platform/shared/cp437.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velmorique::e2e {

namespace {

int onOutput(const char* bytes, size_t length, void* user) {
    static_cast<PtyTerminal*>(user)->reply(bytes, length);
    return 0;
}

// The value is a union, so each property is read through the member libvterm fills for it; the
// others are dropped.
int onProperty(VTermProp property, VTermValue* value, void* user) {
    auto* term = static_cast<PtyTerminal*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) term->setProperty(property, value->boolean);
    if (property == VTERM_PROP_CURSORSHAPE) term->setProperty(property, value->number);
    return 1;
}

int onBell(void* user) {
    static_cast<PtyTerminal*>(user)->ring();
    return 1;
}

void outputCallback(const char* s, size_t len, void* user) { onOutput(s, len, user); }

// The slots go by position, the fourth for properties and the fifth for the bell. libvterm keeps
// the pointer, so the table must outlive every terminal.
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, onProperty, onBell, nullptr, nullptr, nullptr,
};

// In the child: standard input from a shell command, through a pipe.
void pipeIn(const std::string& command) {
    int fds[2];
    if (pipe(fds) != 0) _exit(127);
    // The command gets the new process and the caller goes on to become the program, so pid_ stays
    // the program's.
    if (fork() == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    dup2(fds[0], 0);
    close(fds[0]);
    // A write end left open in the reader would keep end of file from ever arriving on its
    // standard input.
    close(fds[1]);
}

// An ignored signal stays ignored across exec, whereas a handler would be reset, so this can be
// done before the program is loaded.
void ignore(const std::vector<int>& signals) {
    for (const int s : signals) signal(s, SIG_IGN);
}

}  // namespace

// An empty variable counts as unset.
std::string binaryPath() {
    const char* other = std::getenv("VELMORIQUE_E2E_BINARY");
    return other && *other ? other : VELMORIQUE_BINARY;
}

// The process id keeps test processes that run at the same time apart; within one process the same
// name gives the same path.
std::string tempPath(const std::string& name) { return "/tmp/velmorique_" + std::to_string(getpid()) + "_" + name; }

std::string writeTemp(const std::string& name, const std::string& content) {
    const std::string path = tempPath(name);
    // The unnamed stream is closed at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PtyTerminal::PtyTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The slave stays open here for the object's life: the settings can be read after the program
    // has ended, and the master does not fail for want of an open slave.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    // pump reads until nothing is left and send turns to pump when the input buffer is full; on a
    // blocking master both would hang.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    tcgetattr(slave_, &atStart_);
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, outputCallback, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
    vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
    // Once status_ is set the pid has been reaped and may belong to another process, so only an
    // uncollected child is killed, then waited for so that no zombie stays.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    vterm_free(vt_);
    close(master_);
    close(slave_);
}

// Goes straight to the emulator, so these bytes show on the screen but not in output_.
void PtyTerminal::prefill(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

void PtyTerminal::start(const RunOptions& options) {
    cursorTakenOver_ = false;  // libvterm's reset reported its own shape: only the program's counts
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        // Only a session leader without a controlling terminal can take one with TIOCSCTTY, so the
        // new session comes first.
        setsid();
        if (options.controllingTerminal) ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        // The mode belongs to the open terminal that 0, 1 and 2 share, so setting it through 0
        // covers all three. It must come before 0 is replaced by a file or a pipe.
        if (options.nonBlocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
        if (options.stdinFile) {
            const int in = open(options.stdinFile->c_str(), O_RDONLY);
            dup2(in, 0);
        }
        if (options.stdinCommand) pipeIn(*options.stdinCommand);
        if (options.stdoutFile) {
            const int out = open(options.stdoutFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
        }
        // A copy of the master kept by the program would hold the terminal open after hangUp.
        closefrom(3);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (options.addressSpaceKb) {
            const rlim_t bytes = static_cast<rlim_t>(*options.addressSpaceKb) * 1024;
            const rlimit memory{bytes, bytes};
            setrlimit(RLIMIT_AS, &memory);
        }
        // These defaults come before the caller's environment, which can therefore override each
        // of them.
        setenv("TERM", "xterm", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("NO_COLOR");
        unsetenv("VELMORIQUE_PRINTER");
        for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
        const std::string binary = binaryPath();
        // Set after pipeIn has forked, so the command feeding standard input does not inherit
        // them.
        ignore(options.ignoredSignals);
        if (options.shell) {
            setenv("V", binary.c_str(), 1);
            execl("/bin/sh", "sh", "-c", options.shell->c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers
        // copied from the test process.
        _exit(127);
    }
}

void PtyTerminal::send(std::string_view bytes) {
    // Noted before the first byte goes out, so a wake-up caused by these bytes counts as a later
    // sleep in blockedInPoll.
    sleepsAtSend_ = sleepsSoFar();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The kernel may take only part of the bytes. When it takes none, pump reads the output,
        // so a program stalled in writing can go on and read its input.
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            pump(5);
    }
}

void PtyTerminal::typeAhead(std::string_view bytes) {
    send(bytes);
    // Goes on after three seconds at the latest, whether or not the queue has filled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int queued = 0;
    while (ioctl(slave_, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) < bytes.size() &&
           std::chrono::steady_clock::now() < deadline)
        pump(1);
}

bool PtyTerminal::floodUntil(std::string_view bytes, const std::function<bool()>& condition, int ms) {
    // A writer of its own keeps the terminal's input buffer full all the time.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) {
            if (write(master_, bytes.data(), bytes.size()) > 0) continue;
            // A full buffer makes the write fail at once; the wait for room is short so that stop
            // is soon noticed.
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    });
    const bool held = waitFor(condition, ms);
    stop = true;
    // The writer uses bytes and stop by reference, so it must have ended before this returns.
    writer.join();
    return held;
}

void PtyTerminal::resize(int rows, int columns) {
    // Output drawn for the old size is taken in first. The emulator is then resized before the
    // kernel is told, so what the program draws on SIGWINCH meets the new size.
    pump(20);
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

// Only the kernel's size changes; the emulator keeps its rows and columns, so the screen reads as
// before.
void PtyTerminal::reportNoSize() {
    const winsize none{};
    ioctl(master_, TIOCSWINSZ, &none);
}

std::string PtyTerminal::devicePath() const { return ttyname(slave_); }

int PtyTerminal::inputQueued() const {
    int queued = 0;
    ioctl(slave_, FIONREAD, &queued);
    return queued;
}

termios PtyTerminal::settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

// TCSANOW applies the settings at once and keeps unread input.
void PtyTerminal::setSettings(const termios& settings) { tcsetattr(slave_, TCSANOW, &settings); }

// libvterm calls this from within vterm_input_write, so an answer goes out while pump is still
// taking in the output that asked for it.
void PtyTerminal::reply(const char* bytes, std::size_t length) {
    if (holdingReplies_) {
        heldReplies_.append(bytes, length);
        return;
    }
    [[maybe_unused]] auto ignored = write(master_, bytes, length);
}

void PtyTerminal::releaseReplies() {
    // Cleared first: send may pump, and a new answer would otherwise be appended to the very
    // string being sent.
    holdingReplies_ = false;
    send(heldReplies_);
    heldReplies_.clear();
}

void PtyTerminal::hangUp() {
    close(master_);
    master_ = -1;
}

// The colon makes the name match whole. From "VmRSS:   5120 kB" stol skips the blanks and stops at
// the unit, giving 5120; -1 means no such line, as when the process is gone.
long PtyTerminal::memoryKb(const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

void PtyTerminal::setProperty(int property, int value) {
    if (property == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = value != 0;
    if (property == VTERM_PROP_CURSORSHAPE) {
        cursorShape_ = value;
        cursorTakenOver_ = true;
    }
}

bool PtyTerminal::pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    // After hangUp the time is slept away instead, so waitFor keeps its pace and still reaps.
    if (master_ < 0) {
        poll(nullptr, 0, ms);
        return false;
    }
    if (poll(&p, 1, ms) <= 0) return false;
    char buffer[4096];
    bool any = false;
    // Only the first bytes are waited for; the rest is read until the master has no more.
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
        output_.append(buffer, static_cast<std::size_t>(n));
        any = true;
    }
    return any;
}

bool PtyTerminal::waitFor(const std::function<bool()>& condition, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before any reading, so one that already holds returns at once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(10);
        reap();
    }
    return true;
}

void PtyTerminal::reap() {
    int status = 0;
    // A status can be collected only once, so later calls stop at status_. With WNOHANG a running
    // program gives 0, which leaves everything as it was.
    if (pid_ <= 0 || status_ || waitpid(pid_, &status, WNOHANG) != pid_) return;
    killedBySignal_ = WIFSIGNALED(status);
    // Exit code 3 gives 3; an end by SIGTERM, signal 15, gives 128 + 15 = 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> PtyTerminal::waitExitWithoutReading(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (reap(); !status_ && std::chrono::steady_clock::now() < deadline; reap()) poll(nullptr, 0, 10);
    return status_;
}

bool PtyTerminal::waitForText(std::string_view text, int ms) {
    // Rows are joined by line ends with trailing blanks cut, so text that wraps, or whose last
    // blank ends a row, is not found.
    return waitFor([&] { return screen().find(text) != std::string::npos; }, ms);
}

std::optional<int> PtyTerminal::waitExit(int ms) {
    waitFor([&] { return status_.has_value(); }, ms);
    // The kernel hands a program's last writes on to the master a little later, so the
    // screen is read until nothing more has come for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Ends at the first 50 ms without output; the deadline covers another process that goes on
    // writing.
    while (pump(50) && std::chrono::steady_clock::now() < deadline) {}
    return status_;
}

std::string PtyTerminal::row(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, c}, &cell);
        if (cell.chars[0] == 0)
            text.push_back(' ');
        else
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) cp437::appendUtf8(text, cell.chars[i]);
    }
    // In a blank row nothing is found, and npos + 1 is 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string PtyTerminal::screen() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) all += row(r) + "\n";
    return all;
}

std::string PtyTerminal::flowingText() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) {
        std::string line = row(r);
        // Puts back the blanks that row cut. Lengths are in bytes, so max keeps a row whose UTF-8
        // is longer than the width from being shortened.
        line.resize(std::max(line.size(), static_cast<std::size_t>(columns_)), ' ');
        all += line;
    }
    return all;
}

CellColour PtyTerminal::colour(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    CellColour c{};
    c.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
    c.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
    // -1 stands for a colour given as RGB, not by palette index.
    c.foreground = VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -1;
    c.background = VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -1;
    return c;
}

bool PtyTerminal::underlined(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.attrs.underline != 0;
}

bool PtyTerminal::reversed(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.attrs.reverse != 0;
}

int PtyTerminal::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int PtyTerminal::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

bool PtyTerminal::termiosAsAtStart() const {
    termios now{};
    tcgetattr(slave_, &now);
    // Compared field by field: the line discipline and the separate speed fields are left out.
    return now.c_iflag == atStart_.c_iflag && now.c_oflag == atStart_.c_oflag && now.c_cflag == atStart_.c_cflag &&
           now.c_lflag == atStart_.c_lflag && std::memcmp(now.c_cc, atStart_.c_cc, sizeof now.c_cc) == 0;
}

char PtyTerminal::processState() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    const std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may hold some itself, so the last one counts:
    // in "12 (a) b) S 1" the state is two places after it. A process that is gone gives no content
    // and so 0.
    const std::size_t end = content.rfind(')');
    return end == std::string::npos || end + 2 >= content.size() ? 0 : content[end + 2];
}

long PtyTerminal::sleepsSoFar() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}

bool PtyTerminal::blockedInPoll() const {
    int unread = 0;
    ioctl(slave_, FIONREAD, &unread);
    // The count tells a new sleep from the one before the send: with 40 noted, 40 means it has not
    // slept anew, 41 that it woke and sleeps again.
    return unread == 0 && processState() == 'S' && waitChannel().find("poll") != std::string::npos &&
           sleepsSoFar() > sleepsAtSend_;
}

bool PtyTerminal::asleepIn(std::string_view channel) const {
    int unread = 0;
    ioctl(slave_, FIONREAD, &unread);
    return unread == 0 && processState() == 'S' && waitChannel().find(channel) != std::string::npos &&
           sleepsSoFar() > sleepsAtSend_;
}

bool PtyTerminal::blockedWriting() const {
    // Neither the input queue nor the sleep count matters here, so a stall that began before the
    // last send counts too.
    return processState() == 'S' && waitChannel().find("poll") == std::string::npos;
}

std::string PtyTerminal::waitChannel() const {
    std::ifstream wchan("/proc/" + std::to_string(pid_) + "/wchan");
    std::string where;
    wchan >> where;
    return where;
}

bool PtyTerminal::waitingForKeys() const { return cursorTakenOver_ && cursorVisible_ && blockedInPoll(); }

bool PtyTerminal::autowrapOn() {
    // With 24 x 80, 81 letters start at row 23, column 1: the last lands in row 24 if the terminal
    // wraps, otherwise on column 80 again. The probe overwrites the emulator's screen, so other
    // checks of it come first.
    const std::string probe = "\x1b[" + std::to_string(rows_ - 1) + ";1H" + std::string(columns_ + 1, 'W');
    vterm_input_write(vt_, probe.data(), probe.size());
    return row(rows_).rfind("W", 0) == 0;
}

long PtyTerminal::cpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The text starts at the state, field 3 of the stat line, so i matches the field numbers. The
    // process must not have been reaped yet: without content substr throws.
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

}  // namespace velmorique::e2e
