#pragma once
// The real binary in a pseudo-terminal, its output read back by libvterm: what a person
// at a terminal would see, with the terminal's settings observable after the run.
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace velmorique::e2e {

struct RunOptions {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;  // set in the child
    std::optional<std::string> stdinFile;
    std::optional<std::string> stdoutFile;
    std::optional<std::string> stdinCommand;  // a shell command whose output is piped in
    // A shell command line run in the terminal instead, with $V the program.
    std::optional<std::string> shell;
    // false: a session of its own without a controlling terminal, the terminal only as
    // its standard handles (setsid in a terminal).
    bool controllingTerminal = true;
    bool nonBlocking = false;            // the terminal's descriptors inherited in non-blocking mode
    std::vector<int> ignoredSignals;     // ignored when the program starts (nohup, a background job)
    std::optional<long> addressSpaceKb;  // a limit on the program's memory (ulimit -v)
};

struct CellColour {
    bool defaultForeground;
    int foreground;  // palette index when not default
    bool defaultBackground;
    int background;
};

// The palette indices of the PC colours the program draws in.
inline constexpr int yellow = 11, brightWhite = 15, black = 0;

class PtyTerminal {
public:
    PtyTerminal(int rows, int columns);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Bytes the terminal shows before the program starts (as if an earlier program wrote them).
    void prefill(std::string_view bytes);
    void start(const RunOptions& options);
    void send(std::string_view bytes);
    // Keys typed before the program starts: sent, and waited for until the terminal's input
    // queue holds them, since the kernel passes what the master writes on a little later.
    void typeAhead(std::string_view bytes);
    // Keeps the terminal's input full with bytes, as a paste that never ends or a program
    // writing to the terminal, while reading its output, until the condition holds.
    bool floodUntil(std::string_view bytes, const std::function<bool()>& condition, int ms);
    // Changes the terminal's size as a window resize does (the program gets SIGWINCH).
    void resize(int rows, int columns);
    // The terminal reports 0 x 0, as serial lines and some virtual machines' consoles do.
    void reportNoSize();
    // The terminal's device, for a program of another terminal to write to.
    std::string devicePath() const;
    // Bytes typed into the terminal (or answers it gave) that no program has read yet.
    int inputQueued() const;
    // The terminal's settings now, and as another program would set them.
    termios settings() const;
    void setSettings(const termios& settings);

    // Reads the program's output for up to ms milliseconds or until the condition holds.
    bool waitFor(const std::function<bool()>& condition, int ms = 3000);
    bool waitForText(std::string_view text, int ms = 3000);
    // The exit status, or nothing if the program is still running after ms; a program
    // that a signal ended gives 128 + the signal, as a shell says.
    std::optional<int> waitExit(int ms = 3000);
    // The same, without reading the terminal meanwhile: its output stays stalled.
    std::optional<int> waitExitWithoutReading(int ms = 3000);
    bool exited() const { return status_.has_value(); }  // as last seen by a wait
    bool killedBySignal() const { return killedBySignal_; }

    // The terminal emulator goes away: the pseudo-terminal's master side is closed.
    void hangUp();
    // While held, libvterm's answers (cursor-position reports) are kept back.
    void holdReplies() { holdingReplies_ = true; }
    void releaseReplies();
    bool replyHeld() const { return !heldReplies_.empty(); }
    int bells() const { return bells_; }
    long memoryKb(const char* field) const;  // VmRSS, VmHWM... of the program, from /proc

    const std::string& output() const { return output_; }  // every byte the terminal was sent
    std::string row(int row) const;                        // 1-based, trailing blanks cut
    std::string screen() const;                            // every row, one per line
    // Every row at its full width, one after the other: text the terminal wrapped at the
    // right edge reads as it was written.
    std::string flowingText() const;
    CellColour colour(int row, int column) const;
    // A cell's underline and reverse video, which a drawn cursor uses.
    bool underlined(int row, int column) const;
    bool reversed(int row, int column) const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }
    pid_t pid() const { return pid_; }
    bool termiosAsAtStart() const;
    // The program's state letter in /proc (R, S, T...), or 0 once it is gone.
    char processState() const;
    // The program has woken since the last send and sleeps again in poll: it waits for
    // input (a key, a signal) with nothing of what was sent left to take.
    bool blockedInPoll() const;
    // As blockedInPoll, with its cursor shown: the editor waits for a key.
    bool waitingForKeys() const;
    // As blockedInPoll, asleep in a wait channel whose name holds channel instead: a program
    // that waits some other way (wine's, in a read of its server's reply).
    bool asleepIn(std::string_view channel) const;
    // Asleep and not in poll: blocked in a write that its reader does not take.
    bool blockedWriting() const;
    std::string waitChannel() const;  // where in the kernel the program sleeps
    long sleepsSoFar() const;         // the program's voluntary context switches
    // Whether a line longer than the width wraps: the terminal's autowrap after the run.
    bool autowrapOn();
    long cpuTicks() const;  // user + system time of the program, in clock ticks

    // libvterm's callbacks.
    void reply(const char* bytes, std::size_t length);
    void setProperty(int property, int value);
    void ring() { ++bells_; }

private:
    // Reads what the program wrote, waiting up to ms for the first bytes; whether any came.
    bool pump(int ms);
    void reap();

    int rows_;
    int columns_;
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    bool killedBySignal_ = false;
    bool holdingReplies_ = false;
    std::string heldReplies_;
    std::string output_;
    int bells_ = 0;
    termios atStart_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    bool cursorTakenOver_ = false;  // the program has given the cursor a shape of its own
    long sleepsAtSend_ = 0;
    int cursorShape_ = 1;
};

// The program under test: the one built beside the tests, or VELMORIQUE_E2E_BINARY's.
std::string binaryPath();

// A file of this test process under /tmp, and its contents.
std::string tempPath(const std::string& name);
std::string writeTemp(const std::string& name, const std::string& content);
std::string readFile(const std::string& path);

inline const std::string banner = "Quorvantile's Velmorique v1.0                           16-bit pattern";

}  // namespace velmorique::e2e
