#pragma once
// The browser back end: the page's screen as the PC's text screen, its keyboard events as
// BIOS keys, a panel as the printer, and for a batch run the page's text as standard input
// and standard output. One instance serves one run; the screen outlives it.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/web/key_translation.h"
#include "platform/web/run_request.h"
#include "platform/web/web_host.h"
#include "platform/web/web_screen.h"

namespace velmorique {

class WebPlatform final : public Platform {
public:
    // The screen takes the request's width first; a change of width clears it.
    WebPlatform(WebHost& host, WebScreen& screen, RunRequest request);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    DosVersion dosVersion() override { return {5, 0}; }
    Bytes commandTail() override { return request_.commandTail; }
    bool breakChecking() override { return breakChecking_; }
    void setBreakChecking(bool on) override { breakChecking_ = on; }
    void replaceCtrlCHandler() override {}
    void restoreCtrlCHandler() override {}
    std::optional<int> terminationSignal() override;
    void shortDelay() override;

    bool isConsole(int) override { return !request_.standardInput; }
    ReadResult readStandardInput() override;
    std::string_view bufferedStandardInput() override;
    void consumeStandardInput(std::size_t count) override { inputPos_ += count; }
    DeviceCondition writeStandardOutput(uint8_t byte) override;
    DeviceCondition flushStandardOutput() override;
    DeviceCondition writePrinter(uint8_t byte) override;

    VideoState videoState() override;
    void setVideoMode(uint8_t mode) override;
    void selectPage(uint8_t) override {}
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override {
        screen_.write(row, column, chars, count, attribute);
    }
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override { screen_.scrollUp(top, bottom, attribute); }
    void placeCursor(uint8_t row, uint8_t column) override { screen_.placeCursor(row, column); }
    void setCursorShape(CursorShape shape) override { screen_.setCursorShape(shape); }
    void loadStandardPalette() override {}  // the page's colours are the standard palette
    void setBorder(uint8_t) override {}     // the frame around the screen stays black
    std::optional<ScreenSize> takeResize() override { return std::nullopt; }  // the window scales the screen
    void flushScreen() override;

    bool keyWaiting() override;
    BiosKey readKey() override;
    bool enhancedKeyboard() override { return true; }
    uint8_t modelByte() override { return 0xFC; }
    void setInsertState(bool on) override;
    void discardTypeahead() override;
    void setKeyWatch(KeyWatch* watch) override { watch_ = watch; }
    void pumpInput() override;
    void waitForInput() override;

private:
    void deliver(const PcKey& key);
    void showPrinted();

    WebHost& host_;
    WebScreen& screen_;
    RunRequest request_;
    bool breakChecking_ = true;
    std::size_t inputPos_ = 0;
    std::vector<char> outputBlock_;
    Bytes printed_;  // echoed since the page last saw the printer
    KeyTranslator translator_;
    std::deque<BiosKey> keyBuffer_;
    KeyWatch* watch_ = nullptr;
    std::optional<bool> insertShown_;
};

}  // namespace velmorique
