#pragma once
// The terminal the program runs on: which descriptor draws the screen and which one keys
// come from, raw mode on the latter, the window size, and the cursor-position question.
#include <termios.h>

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
    // is (the controlling one, or standard input's own device); keys come from standard
    // input when it is a terminal, else from the controlling terminal. Raw mode is set at
    // once on the terminal keys come from.
    Terminal(bool stdinIsTty, bool stdoutIsTty, Signals& signals);
    ~Terminal();  // closes what it opened; leaveRawMode() gives the settings back
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool hasScreen() const { return screenFd_ >= 0; }
    bool inUse() const { return hasScreen() || rawMode_; }
    int screenFd() const { return screenFd_; }
    int quietScreenFd() const { return quietFd_; }
    int keyboardFd() const { return keyboardFd_; }
    bool hungUp() const { return hungUp_; }  // a screen write found the terminal gone
    const termios& found() const { return found_; }

    WindowSize windowSize() const;  // 25 x 80 where the terminal tells none
    // Writes to the screen; a failure only tells whether the terminal is gone.
    void write(std::string_view bytes);
    // Writes the bytes, then asks where the cursor stands and waits a moment for the answer.
    // Not asked while keys typed before the start wait: the answer would come behind them.
    std::optional<CursorReport> askCursorPosition(std::string_view before, TerminalKeys& keys);

    void enterRawMode();
    void leaveRawMode();

private:
    void openDescriptors(bool stdinIsTty, bool stdoutIsTty);

    Signals& signals_;
    int screenFd_ = -1;    // where the screen is drawn, or -1 without one
    int quietFd_ = -1;     // the screen's device opened apart, not to block, or -1
    int keyboardFd_ = -1;  // where keys come from, or -1
    bool ownScreenFd_ = false;
    bool ownKeyboardFd_ = false;
    bool rawMode_ = false;
    bool canRaw_ = false;
    bool hungUp_ = false;
    termios found_{};
};

}  // namespace velmorique
