#pragma once
// The terminal that serves as the PC's screen: which descriptor draws it and which one
// keys come from, its raw mode, its size, suspending and resuming, and the cursor
// position found at start.
#include <termios.h>

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_renderer.h"

namespace velmorique {

class Signals;

class Terminal {
public:
    // The screen is standard output when it is a terminal, else the controlling terminal
    // when standard input is one; keys come from standard input, else the controlling
    // terminal. A screen found is put in raw mode at once.
    Terminal(bool stdinIsTty, bool stdoutIsTty, RendererOptions options, const Signals& signals);
    ~Terminal();  // closes what it opened; finish() gives the terminal back
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool hasScreen() const { return renderer_ != nullptr; }
    int screenFd() const { return screenFd_; }
    int keyboardFd() const { return keyboardFd_; }
    const termios& found() const { return found_; }
    TerminalRenderer& renderer() { return *renderer_; }

    ScreenSize size() const { return size_; }
    void refreshSize() { size_ = querySize(); }
    // The cursor position at start, asked of the terminal the first time.
    uint8_t startRow(Keyboard& keyboard);
    uint8_t startColumn() const { return startColumn_; }

    void draw();  // writes what the renderer has built, in one write
    // Stops the process with the terminal given back, and takes it again on return.
    void suspend();
    // Raw mode again and the screen drawn again, after the process was stopped.
    void takeBack();
    void finish();  // the terminal as found: the reset sequence, then the settings

private:
    void openDescriptors(bool stdinIsTty, bool stdoutIsTty);
    void enterRawMode();
    void leaveRawMode();
    ScreenSize querySize() const;
    void askCursorPosition(Keyboard& keyboard);

    const Signals& signals_;
    int screenFd_ = -1;    // where the screen is drawn, or -1 without one
    int keyboardFd_ = -1;  // where keys come from, or -1
    bool ownScreenFd_ = false;
    bool ownKeyboardFd_ = false;
    bool rawMode_ = false;
    termios found_{};
    std::unique_ptr<TerminalRenderer> renderer_;
    ScreenSize size_{25, 80};
    uint8_t startRow_ = 0;  // 0: not asked yet
    uint8_t startColumn_ = 1;
};

}  // namespace velmorique
