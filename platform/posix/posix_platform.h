#pragma once
// The shipped back end: a Unix terminal as the PC's screen and keyboard, file handles as
// DOS handles, signals as the keyboard's requests, a file as the printer. It composes one
// part per concern (signals, the terminal, its screen and keys, the standard handles, the
// printer) and is the one place where they meet: a signal, for instance, can be a key, a
// resize or the end of the run.
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/printer.h"
#include "platform/posix/signals.h"
#include "platform/posix/standard_input.h"
#include "platform/posix/standard_output.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_keys.h"
#include "platform/posix/terminal_screen.h"
#include "platform/posix/terminfo.h"
#include "platform/shared/hosted_handles.h"
#include "platform/shared/key_taking.h"

namespace velmorique {

struct PosixOptions {
    bool inputIsTerminal = false;  // standardHandleKinds(), asked once for the whole start
    bool outputIsTerminal = false;
    bool inputIsRegularFile = false;
    std::vector<std::string> arguments;          // the program's arguments, without its name
    bool utf8 = true;                            // the locale's codeset
    bool colour = true;                          // false with NO_COLOR
    bool teletype = false;                       // TERM=dumb: plain text, no control sequence
    WindowSize sizeWhereNoneIsReported{25, 80};  // LINES and COLUMNS
    std::string terminalType;                    // TERM
    TerminfoPlaces terminfoPlaces;
    std::optional<std::string> printerPath;
};

class PosixPlatform final : public Process, public Keyboard, private ScreenLink, private FailureWords {
public:
    static constexpr std::size_t outputBlockSize = 64 * 1024;

    PosixPlatform(PosixOptions options, Attention& attention, OutputBlock& outputBlock);
    ~PosixPlatform() { giveBack(); }  // also on the way out of an exception
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    Platform platform() { return {*this, handles_, screen_, *this, pc_, attention_, block_}; }

    // Gives the terminal and the handles back and gives the exit status. A run that a
    // signal ended ends with it: SIGTERM and SIGHUP as status 128 + n, any other signal
    // by its own default action, here.
    int finish(int programStatus);

    // The process.
    Bytes commandTail() override;
    std::optional<int> terminationSignal() override;
    void shortDelay() override;

    // The keyboard.
    bool keyWaiting() override;
    BiosKey readKey() override { return keys_.takeKey(); }  // only when keyWaiting()
    void discardTypeahead() override {
        takeTerminal();  // the keys are needed next ("Press any key")
        keys_.discard();
    }
    void setKeyWatch(KeyWatch* watch) override { keys_.setWatch(watch); }
    void pumpInput() override;
    void waitForInput() override;

private:
    // What the screen needs of the terminal.
    void draw(std::string_view bytes) override;
    int terminalRows() override { return terminal_.windowSize().rows; }
    int terminalColumns() override { return terminal_.windowSize().columns; }
    std::optional<CursorReport> askCursorPosition(std::string_view before) override;

    void giveBack() noexcept;
    void takeSignals();
    void suspend();
    void resume();
    // Raw mode from the first time keys are needed on, and the fatal-signal handler told.
    void takeTerminal();
    void learnKeys();
    void fetchKeys();
    // A terminal that is gone ends the run as SIGHUP does; one whose descriptor fails
    // otherwise ends it as a device failure.
    void checkTerminal();
    // The first device failure, reported on standard error at the end as Unix tools do.
    bool failureWithoutError(HostedDevice device, DeviceCondition condition) override;
    bool readerWentAway(SystemError error) const override;
    void nameFailure(HostedDevice device, SystemError error) override;
    std::string deviceName(HostedDevice device) const;
    void reportFailure() const;

    Attention& attention_;
    OutputBlock& block_;
    std::vector<std::string> arguments_;
    bool utf8_;
    bool stdinIsTty_;
    bool stdoutIsTty_;
    std::optional<Terminfo> terminfo_;  // read only for a terminal whose keys are read
    Signals signals_;
    Terminal terminal_;
    TerminalScreen screen_;
    TerminalKeys keys_;
    StandardOutput output_;
    StandardInput input_;
    Printer printer_;
    PcServices pc_;  // what a machine without the PC's own services reports
    HostedHandles handles_;
    std::optional<int> termination_;
    bool terminalFailed_ = false;
    KeyTaking keyTaking_;
    bool givenBack_ = false;
    std::string failureReport_;
};

}  // namespace velmorique
