#pragma once
// The browser back end: the page's screen as the PC's text screen, its keyboard events as
// BIOS keys, a panel as the printer, and for a batch run the page's text as standard input
// and standard output. One instance serves one run; the screen outlives it.
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/shared/key_buffer.h"
#include "platform/web/key_translation.h"
#include "platform/web/run_request.h"
#include "platform/web/web_host.h"
#include "platform/web/web_screen.h"

namespace velmorique {

class WebPlatform final : public Process, public StandardHandles, public Keyboard, private OutputSink {
public:
    static constexpr std::size_t outputBlockSize = 4096;

    // The screen takes the request's width first; a change of width clears it.
    WebPlatform(WebHost& host, WebScreen& screen, RunRequest request, Attention& attention, OutputBlock& outputBlock);
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    Platform platform() { return {*this, *this, screen_, *this, pc_, attention_, block_}; }

    // The process.
    Bytes commandTail() override { return request_.commandTail; }
    std::optional<int> terminationSignal() override;
    void shortDelay() override;

    // The standard handles and the printer.
    bool isConsole(int) override { return !request_.standardInput; }
    ReadResult readStandardInput() override;
    std::string_view bufferedStandardInput() override;
    void consumeStandardInput(std::size_t count) override { inputPos_ += count; }
    DeviceCondition writeOutputDevice(std::string_view bytes) override;
    DeviceCondition flushStandardOutput() override;
    DeviceCondition writePrinter(uint8_t byte) override;

    // The keyboard.
    bool keyWaiting() override;
    BiosKey readKey() override { return keys_.take(); }
    void discardTypeahead() override;
    void setKeyWatch(KeyWatch* watch) override { keys_.setWatch(watch); }
    void pumpInput() override;
    void waitForInput() override;

private:
    // Standard output's device: the page's output text.
    DeviceCondition write(std::string_view bytes) override;
    void showPrinted();

    WebHost& host_;
    WebScreen& screen_;
    RunRequest request_;
    Attention& attention_;
    OutputBlock& block_;
    PcServices pc_;  // what a machine without the PC's own services reports
    std::size_t inputPos_ = 0;
    Bytes printed_;  // echoed since the page last saw the printer
    KeyTranslator translator_;
    KeyBuffer keys_;
};

}  // namespace velmorique
