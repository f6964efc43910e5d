#pragma once
// The signals the program acts on. Their handlers only set flags, write a byte to a
// self-pipe and raise the platform's attention word; the main flow takes them from here.
// A signal that was ignored when the program started stays ignored.
#include <signal.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/attention.h"

namespace velmorique {

class Signals {
public:
    // Catches the interrupt and every catchable terminating signal, and ignores SIGPIPE
    // and SIGXFSZ, so a closed pipe or a file-size limit is a failed write. One instance
    // at a time: the handlers' state is the process's, and so is an instance's life: it ends
    // as the process ends, where putting the dispositions back would change nothing anyone
    // sees, so the end leaves the handlers in place (15 system calls fewer), cut off from
    // the run's attention word and terminal. A signal that comes then sets a flag no one
    // reads, as one that came a moment before would; a fault still ends the process by its
    // own default action. restore() puts them back for a process that goes on.
    explicit Signals(Attention& attention);
    ~Signals() { forget(); }
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // With a terminal in use: resize, suspend and continue are caught too, and a fatal
    // signal gives the terminal back before it kills: the reset bytes on screenFd (written
    // without waiting; they must outlive the watch), and once the terminal is taken
    // (takenSettings) the settings found on the keyboard if it still has this run's own.
    void watchTerminal(int screenFd, std::string_view resetBytes, const termios& found);
    void takenSettings(int keyboardFd, const termios& own);
    void restore();  // every disposition as it was found

    // Readable while a signal that takeArrival has not taken is there, one that came before
    // the first call included; -1 where no pipe can be had.
    int wakeFd();
    // Whether a signal arrived since the last call, emptying the self-pipe; without one it
    // costs no system call.
    bool takeArrival();
    bool takeInterrupt();  // one interrupt (the terminal's interrupt character, kill -INT)
    bool takeWindowChange();
    bool takeStopRequest();
    bool takeContinue();
    std::optional<int> termination() const;  // the first terminating signal
    bool terminationPending() const { return termination().has_value(); }
    // Until when a terminating run waits for its last bytes to go out: a terminal or pipe
    // that drains slowly still gets them, one that never drains costs this long at most.
    // Fixed the first time it is asked for, so it bounds every last write together.
    std::chrono::steady_clock::time_point lastBytesDeadline();
    bool interruptPending() const;
    // An interrupt that came while output could not be written ends the run as if it
    // had been a terminating signal: the user asked to stop, and the output is stuck.
    void endOnInterrupt();

private:
    // keepIgnored: a signal found ignored stays so; resize and continue, whose default is
    // to do nothing, are caught anyway.
    void install(int signal, void (*handler)(int), bool keepIgnored = true);
    void ignore(int signal);
    void forget();  // the dispositions found are no longer to be put back
    void keepFound(int signal, const struct sigaction& action);

    struct Found {
        int signal;
        struct sigaction action;
    };
    // The dispositions found, to put back: the first ones in place, room for those every run
    // catches, so that a run without a terminal takes nothing from the heap for them (their
    // 2.4 KB would cross into a page a short run otherwise never touches); the ones a
    // terminal adds in a list. Only the ones kept are ever written or read.
    static constexpr std::size_t foundInPlace = 16;
    std::array<Found, foundInPlace> foundFirst_;
    std::size_t foundFirstCount_ = 0;
    std::vector<Found> foundLater_;
    std::optional<std::chrono::steady_clock::time_point> lastBytesDeadline_;
};

// The end of a run that a signal ended: SIGTERM and SIGHUP give exit status 128 + n;
// any other signal ends the process with its own default action, so the parent sees it.
int endBySignal(int signal);

}  // namespace velmorique
