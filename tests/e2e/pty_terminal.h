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
};

struct CellColour {
    bool defaultForeground;
    int foreground;  // palette index when not default
    bool defaultBackground;
    int background;
};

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
    // Changes the terminal's size as a window resize does (the program gets SIGWINCH).
    void resize(int rows, int columns);

    // Reads the program's output for up to ms milliseconds or until the condition holds.
    bool waitFor(const std::function<bool()>& condition, int ms = 3000);
    bool waitForText(std::string_view text, int ms = 3000);
    // The exit status, or nothing if the program is still running after ms.
    std::optional<int> waitExit(int ms = 3000);
    bool exited() const { return status_.has_value(); }  // as last seen by a wait

    std::string row(int row) const;  // 1-based, trailing blanks cut
    std::string screen() const;      // every row, one per line
    CellColour colour(int row, int column) const;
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
    // Whether a line longer than the width wraps: the terminal's autowrap after the run.
    bool autowrapOn();
    long cpuTicks() const;  // user + system time of the program, in clock ticks

    // libvterm's callbacks.
    void reply(const char* bytes, std::size_t length);
    void setProperty(int property, int value);

private:
    void pump(int ms);
    long sleepsSoFar() const;  // the program's voluntary context switches

    int rows_;
    int columns_;
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    termios atStart_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    bool cursorEverHidden_ = false;  // the program has taken the cursor over
    long sleepsAtSend_ = 0;
    int cursorShape_ = 1;
};

std::string binaryPath();

// A file of this test process under /tmp, and its contents.
std::string tempPath(const std::string& name);
std::string writeTemp(const std::string& name, const std::string& content);
std::string readFile(const std::string& path);

inline const std::string banner = "Quorvantile's Velmorique v1.0                           16-bit pattern";

}  // namespace velmorique::e2e
