#pragma once
// The terminal the program runs on: which descriptor draws the screen and which one keys
// come from, raw mode on the latter, the window size, and the cursor-position question.
#include <termios.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/posix/key_decoder.h"

namespace velmorique {

class Signals;
class TerminalKeys;

struct WindowSize {
    int rows;
    int columns;
};

class Terminal {
public:
    // The screen is standard output when it is a terminal, else the terminal standard input
    // is (the controlling one, or standard input's own device). Keys come from standard
    // input when it is a terminal, and raw mode is set at once on it; with standard input
    // redirected no key is ever read, so the terminal is left as it is, for whoever else
    // reads it.
    // sizeWhereNoneIsReported: for a terminal that reports 0 rows or columns.
    Terminal(bool stdinIsTty, bool stdoutIsTty, WindowSize sizeWhereNoneIsReported, Signals& signals);
    ~Terminal();  // closes what it opened; leaveRawMode() gives the settings back
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool hasScreen() const { return screenFd_ >= 0; }
    bool inUse() const { return hasScreen() || rawMode_; }
    int screenFd() const { return screenFd_; }
    int quietScreenFd() const { return quietFd_; }
    int keyboardFd() const { return keyboardFd_; }
    bool screenIsKeyboard() const { return answersOnKeyboard_; }  // one terminal for both
    bool hungUp() const { return hungUp_; }                       // a screen write found the terminal gone
    const termios& found() const { return found_; }
    const termios& ownSettings() const { return raw_; }  // raw mode as the terminal took it

    WindowSize windowSize() const;
    // Writes to the screen; a failure only tells whether the terminal is gone.
    void write(std::string_view bytes);
    // Writes the bytes, then asks where the cursor stands and waits a moment for the answer.
    // Asked only of a screen whose answer comes back where keys are read, and not while keys
    // typed before the start wait: the answer would come behind them.
    std::optional<CursorReport> askCursorPosition(std::string_view before, TerminalKeys& keys);
    // An answer still owed is taken before the terminal is given back, for a moment at most.
    void takeLateAnswer(TerminalKeys& keys);
    int failedWith() const { return error_; }  // a screen write's errno other than a hang-up

    void enterRawMode();
    // The settings as found, unless another program has set others since this run set its own.
    void leaveRawMode();

private:
    void openDescriptors(bool stdinIsTty, bool stdoutIsTty);

    Signals& signals_;
    WindowSize sizeWhereNoneIsReported_;
    int screenFd_ = -1;    // where the screen is drawn, or -1 without one
    int quietFd_ = -1;     // the screen's device opened apart, not to block, or -1
    int keyboardFd_ = -1;  // where keys come from, or -1
    bool ownScreenFd_ = false;
    bool rawMode_ = false;
    bool canRaw_ = false;
    bool answersOnKeyboard_ = false;  // the screen and the keys are one terminal
    bool hungUp_ = false;
    int error_ = 0;
    termios found_{};
    termios raw_{};
    std::optional<std::chrono::steady_clock::time_point> askedAt_;
};

}  // namespace velmorique
