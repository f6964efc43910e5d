#pragma once
// The Windows console back end: the console's screen buffer as the PC's screen, its key
// records as BIOS keys, its control events as the keyboard's break and as the end of the
// run, handles as DOS handles, a file or PRN as the printer. It composes one part per
// concern and is the one place where they meet: a control event, for instance, can be a
// key, or the end of the run.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/shared/hosted_handles.h"
#include "platform/shared/key_taking.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/control_events.h"
#include "platform/windows/handle_io.h"

namespace velmorique {

struct WindowsOptions {
    bool colour = true;  // false with NO_COLOR
    std::optional<std::wstring> printerPath;
};

// The handles the program reads and writes, and whether each is the console.
struct StandardHandleSet {
    HANDLE input;
    HANDLE output;
    bool inputIsConsole;
    bool outputIsConsole;
};

class WindowsPlatform final : public Process, public Keyboard, private FailureWords {
public:
    static constexpr std::size_t outputBlockSize = 64 * 1024;

    WindowsPlatform(WindowsOptions options, Attention& attention, OutputBlock& outputBlock);
    ~WindowsPlatform();
    WindowsPlatform(const WindowsPlatform&) = delete;
    WindowsPlatform& operator=(const WindowsPlatform&) = delete;

    Platform platform() { return {*this, handles_, screen_, *this, pc_, attention_, block_}; }

    // Gives the console and the handles back and gives the exit status: that of the
    // program, or 128 + n for a run that a control event ended as Unix signal n would.
    int finish(int programStatus);

    // The process.
    Bytes commandTail() override;
    std::optional<int> terminationSignal() override;
    void shortDelay() override { Sleep(50); }

    // The keyboard.
    bool keyWaiting() override;
    BiosKey readKey() override { return keys_.takeKey(); }  // only when keyWaiting()
    void discardTypeahead() override { keys_.discard(); }
    void setKeyWatch(KeyWatch* watch) override { keys_.setWatch(watch); }
    void pumpInput() override;
    void waitForInput() override;

private:
    void giveBack();
    void takeEvents();
    void fetchKeys();
    void noteResize();
    bool watchLookDue();
    // The first device failure, reported on standard error at the end (but a reader gone).
    bool failureWithoutError(HostedDevice device, DeviceCondition condition) override;
    bool readerWentAway(SystemError error) const override;
    void nameFailure(HostedDevice device, SystemError error) override;
    void reportFailure() const;

    Attention& attention_;
    OutputBlock& block_;
    StandardHandleSet std_;
    HANDLE consoleOutput_;  // the console's screen buffer opened apart, or INVALID_HANDLE_VALUE
    HANDLE consoleInput_;   // the console's input opened apart, or INVALID_HANDLE_VALUE
    ControlEvents events_;
    ConsoleScreen screen_;
    ConsoleKeys keys_;
    HandleOutput output_;
    HandleInput input_;
    Printer printer_;
    PcServices pc_;  // what a machine without the PC's own services reports
    HostedHandles handles_;
    bool watchOnlyKeyboard_;  // standard input is redirected: the console's keys are the watch's
    ULONGLONG lastWatchLook_ = 0;
    std::optional<int> termination_;
    KeyTaking keyTaking_;
    bool givenBack_ = false;
    std::wstring failureReport_;
};

}  // namespace velmorique
