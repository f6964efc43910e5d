#pragma once
// The shipped back end: a Unix terminal as the PC's screen and keyboard, file handles
// as DOS handles, signals as the keyboard's requests, a file as the printer.
#include <termios.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/terminal_renderer.h"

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
    ~PosixPlatform() override;
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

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
    std::string_view bufferedStandardInput() override;
    void consumeStandardInput(std::size_t count) override { inputPos_ += count; }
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
    BiosKey readKey() override;
    bool enhancedKeyboard() override { return true; }
    uint8_t modelByte() override { return 0xFC; }
    void setInsertState(bool) override {}
    void discardTypeahead() override { keyBuffer_.clear(); }
    void setKeyWatch(KeyWatch* watch) override { watch_ = watch; }
    void pumpInput() override;
    void waitForInput() override;

private:
    void openTerminal();
    void enterRawMode();
    void leaveTerminal();
    void handleSignals();
    void suspend();
    void readKeyboard();
    void deliver(const DecodedKey& key);
    void askCursorPosition();
    ScreenSize terminalSize() const;
    DeviceCondition writeAll(int fd, const char* data, std::size_t size);
    ReadResult fillInput();

    PosixOptions options_;
    bool stdinIsTty_;
    bool stdoutIsTty_;
    int screenFd_ = -1;    // where the screen is drawn, or -1 without one
    int keyboardFd_ = -1;  // where keys come from, or -1
    bool ownScreenFd_ = false;
    bool ownKeyboardFd_ = false;
    bool rawMode_ = false;
    termios savedTermios_{};
    std::unique_ptr<TerminalRenderer> renderer_;
    KeyDecoder decoder_;
    std::optional<std::chrono::steady_clock::time_point> escapeSince_;
    std::deque<BiosKey> keyBuffer_;
    KeyWatch* watch_ = nullptr;
    bool breakChecking_ = true;
    std::optional<int> termination_;
    bool resized_ = false;
    ScreenSize size_{25, 80};
    uint8_t startRow_ = 0;
    uint8_t startColumn_ = 1;

    std::vector<char> outputBlock_;
    DeviceCondition outputFailure_ = DeviceCondition::none;

    bool inputSeekable_ = false;
    long long inputStart_ = 0;     // file offset of inputBlock_[0]
    std::string inputBlock_;
    std::size_t inputPos_ = 0;

    int printerFd_ = -1;
    bool printerTried_ = false;
};

}  // namespace velmorique
