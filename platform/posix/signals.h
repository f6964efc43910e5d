#pragma once
// The signals the program acts on. Their handlers only set flags, write a byte to a
// self-pipe and raise the platform's attention word; the main flow takes them from here.
#include <termios.h>

#include <optional>

#include "platform/attention.h"

namespace velmorique {

class Signals {
public:
    // Catches the interrupt and the termination signals and ignores SIGPIPE, so a closed
    // pipe is a failed write. One instance at a time: the handlers' state is the process's.
    explicit Signals(Attention& attention);
    ~Signals();  // every disposition back as it was before
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // With a screen on fd: resize, suspend and continue are caught too, and a fatal signal
    // gives the terminal back (the reset sequence, the settings found) before it kills.
    void watchTerminal(int fd, const termios& found);

    int wakeFd() const;  // readable once a signal has arrived
    // Whether a signal arrived since the last call, emptying the self-pipe; without one it
    // costs no system call.
    bool takeArrival();
    bool takeInterrupt();  // one interrupt (the terminal's interrupt character, kill -INT)
    bool takeWindowChange();
    bool takeStopRequest();
    bool takeContinue();
    std::optional<int> termination() const;  // the first termination signal, kept
    bool terminationPending() const { return termination().has_value(); }
    bool interruptPending() const;
};

}  // namespace velmorique
