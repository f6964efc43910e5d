#pragma once
// The shipped back end: a Unix terminal as the PC's screen and keyboard, file handles
// as DOS handles, signals as the keyboard's requests, a file as the printer. It composes
// one part per concern: signals, the terminal, the keyboard, the standard handles, the
// printer.
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/printer.h"
#include "platform/posix/signals.h"
#include "platform/posix/standard_input.h"
#include "platform/posix/standard_output.h"
#include "platform/posix/terminal.h"

namespace velmorique {

struct PosixOptions {
    std::vector<std::string> arguments;  // the program's arguments, without its name
    bool utf8 = true;                    // the locale's codeset
    bool colour = true;                  // false with NO_COLOR
    std::optional<std::string> printerPath;
};

class PosixPlatform final : public Platform {
public:
    explicit PosixPlatform(PosixOptions options);
    ~PosixPlatform() override { giveBack(); }
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    // Gives the terminal and the handles back and gives the exit status. A run that a
    // signal ended ends with it: SIGTERM and SIGHUP as status 128 + n, any other signal
    // by its own default action, here.
    int finish(int programStatus);

    DosVersion dosVersion() override { return {5, 0}; }
    Bytes commandTail() override;
    bool breakChecking() override { return breakChecking_; }
    void setBreakChecking(bool on) override { breakChecking_ = on; }
    void replaceCtrlCHandler() override {}
    void restoreCtrlCHandler() override {}
    std::optional<int> terminationSignal() override;
    void shortDelay() override;

    bool isConsole(int handle) override { return handle == 0 ? stdinIsTty_ : stdoutIsTty_; }
    ReadResult readStandardInput() override;
    std::string_view bufferedStandardInput() override { return input_.buffered(); }
    void consumeStandardInput(std::size_t count) override { input_.consume(count); }
    DeviceCondition writeStandardOutput(uint8_t byte) override;
    DeviceCondition flushStandardOutput() override;
    DeviceCondition writePrinter(uint8_t byte) override;

    VideoState videoState() override;
    void setVideoMode(uint8_t) override {}
    void selectPage(uint8_t) override {}
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override;
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override;
    void placeCursor(uint8_t row, uint8_t column) override;
    void setCursorShape(CursorShape shape) override;
    void loadStandardPalette() override {}
    void setBorder(uint8_t) override {}
    std::optional<ScreenSize> takeResize() override;
    void flushScreen() override;

    bool keyWaiting() override;
    BiosKey readKey() override { return keyboard_.takeKey(); }  // only when keyWaiting()
    bool enhancedKeyboard() override { return true; }
    uint8_t modelByte() override { return 0xFC; }
    void setInsertState(bool) override {}
    void discardTypeahead() override { keyboard_.discard(); }
    void setKeyWatch(KeyWatch* watch) override { keyboard_.setWatch(watch); }
    void pumpInput() override;
    void waitForInput() override;

private:
    void giveBack();
    void takeSignals();
    void suspend();
    void fetchKeys();
    void noteHangUp();
    // The first device failure, reported on standard error at the end as Unix tools do.
    DeviceCondition noteFailure(std::string_view device, const IoResult& result);
    void reportFailure() const;

    std::vector<std::string> arguments_;
    bool utf8_;
    bool stdinIsTty_;
    bool stdoutIsTty_;
    Signals signals_;
    Terminal terminal_;
    Keyboard keyboard_;
    StandardOutput output_;
    StandardInput input_;
    Printer printer_;
    bool watchOnlyKeyboard_;  // standard input is redirected: the terminal's keys are the watch's
    bool breakChecking_ = true;
    std::optional<int> termination_;
    bool breakDelivered_ = false;  // a Ctrl+Break went to the watch: its check point comes first
    bool resized_ = false;
    bool givenBack_ = false;
    std::string failureReport_;
};

}  // namespace velmorique
