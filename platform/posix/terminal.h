#pragma once
// The terminal the program runs on: which descriptor draws the screen and which one keys
// come from, raw mode on the latter, the size, suspending and resuming, and the cursor
// position found at start.
#include <sys/ioctl.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_renderer.h"

namespace velmorique {

class Signals;

class Terminal {
public:
    // The screen is standard output when it is a terminal, else the terminal standard input
    // is (the controlling one, or standard input's own device); keys come from standard
    // input when it is a terminal, else from the controlling terminal. Raw mode is set at
    // once on the terminal keys come from.
    Terminal(bool stdinIsTty, bool stdoutIsTty, RendererOptions options, Signals& signals);
    ~Terminal();  // closes what it opened; finish() gives the terminal back
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool hasScreen() const { return renderer_ != nullptr; }
    bool inUse() const { return hasScreen() || rawMode_; }
    int screenFd() const { return screenFd_; }
    int quietScreenFd() const { return quietFd_; }
    int keyboardFd() const { return keyboardFd_; }
    bool hungUp() const { return hungUp_; }  // a screen write found the terminal gone
    const termios& found() const { return found_; }
    TerminalRenderer& renderer() { return *renderer_; }

    ScreenSize size() const;  // as the model sees it
    void noteWindowChange();  // the new size is read now and taken up by adoptSize
    ScreenSize adoptSize();
    // The cursor position at start, asked of the terminal the first time. Not asked while
    // keys typed before the start wait: the answer would come behind them.
    uint8_t startRow(Keyboard& keyboard);
    uint8_t startColumn() const { return startColumn_; }

    void draw();  // writes what the renderer has built, in one write
    // Stops the process with the terminal given back, and takes it again on return.
    void suspend();
    // Raw mode again and the screen drawn again, after the process was stopped.
    void takeBack();
    // The terminal as found: the reset sequence, the cursor at the model's place (at the
    // last end, on a fresh line), then the settings.
    void finish(bool last = false);

private:
    void openDescriptors(bool stdinIsTty, bool stdoutIsTty);
    void enterRawMode();
    void leaveRawMode();
    void askCursorPosition(Keyboard& keyboard);
    void write(std::string_view bytes);

    Signals& signals_;
    int screenFd_ = -1;    // where the screen is drawn, or -1 without one
    int quietFd_ = -1;     // the screen's device opened apart, not to block, or -1
    int keyboardFd_ = -1;  // where keys come from, or -1
    bool ownScreenFd_ = false;
    bool ownKeyboardFd_ = false;
    bool rawMode_ = false;
    bool hungUp_ = false;
    termios found_{};
    std::unique_ptr<TerminalRenderer> renderer_;
    winsize window_{};
    uint8_t startRow_ = 0;  // 0: not asked yet
    uint8_t startColumn_ = 1;
};

}  // namespace velmorique
