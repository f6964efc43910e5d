#pragma once
// The browser back end: the page's screen as the PC's text screen, its keyboard events as
// BIOS keys, a panel as the printer, and for a batch run the page's text as standard input
// and standard output. One instance serves one run; the screen outlives it.
//
// The page has one thread, and the program gives it back only when it waits: a run that
// goes on without waiting (a long batch, a long paste) yields to the page every slice of
// time, so that the page draws its output as it comes, keeps its timers and takes the keys
// that pause or break the run.
#include <cstdint>
#include <optional>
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
    // A batch's output reaches the page in blocks this large: few enough calls into the
    // page, and each well inside a slice.
    static constexpr std::size_t outputBlockSize = 65536;
    // The longest the program runs before it yields: well inside the 50 ms after which a
    // browser counts a task as long, with room for what the page does with the output.
    static constexpr double sliceMilliseconds = 20;
    // Redirected input taken between two looks at the clock.
    static constexpr std::size_t inputBetweenLooks = 4096;
    // Characters of a paste taken from the page at a time, and pasted keys typed between
    // two looks at the clock.
    static constexpr std::size_t pastePiece = 1024;
    static constexpr int pastedKeysBetweenLooks = 32;

    // The screen takes the request's width first (a change of width clears it); a run on
    // a screen that holds output starts on a fresh line.
    WebPlatform(WebHost& host, WebScreen& screen, RunRequest request, Attention& attention, OutputBlock& outputBlock);
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    Platform platform() { return {*this, *this, screen_, *this, pc_, attention_, block_}; }

    // Why a batch run ended without taking its last entry, when its input explains it: a
    // sentence for the page's status line, or nothing.
    std::optional<std::string> endNote() const;

    // The process.
    Bytes commandTail() override { return request_.commandTail; }
    std::optional<int> terminationSignal() override;
    void shortDelay() override;

    // The standard handles and the printer.
    bool isConsole(int) override { return !request_.standardInput; }
    ReadResult readStandardInput() override;
    ReadAhead& readAhead() override;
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
    // Shown on the page's status line; a paste waits while the run is paused.
    void showIndicators(bool paused, bool printerEcho) override;

private:
    // Standard output's device: the page's output text.
    DeviceCondition write(std::string_view bytes) override;
    void showPrinted();
    void deliver(const BrowserKey& event);
    std::optional<BrowserKey> nextPastedKey();
    void stopPaste();
    void tookInput();
    void takeConsumedFromView();
    bool sliceOver() { return host_.now() >= sliceEnd_; }
    void yieldToPage();

    WebHost& host_;
    WebScreen& screen_;
    RunRequest request_;
    Attention& attention_;
    OutputBlock& block_;
    PcServices pc_;             // what a machine without the PC's own services reports
    std::size_t inputPos_ = 0;  // consumed by reads and by the views before the last one
    ReadAhead view_;            // the last view handed out, consumed from viewFrom_ to its next
    const char* viewFrom_ = nullptr;
    std::size_t nextLook_ = inputBetweenLooks;
    bool inputEnded_ = false;
    Bytes printed_;         // echoed since the page last saw the printer
    std::string pageRoom_;  // where the page's texts are written (page_text.h)
    // Pasted text taken from the page a piece at a time, few calls into the page for
    // thousands of keys, and the release due for the character last pressed.
    std::string pasted_;
    std::size_t pastedAt_ = 0;
    std::optional<BrowserKey> pastedRelease_;
    // The page's key queue was found empty and the page has not run since: it runs one
    // thing at a time, so no key can have come meanwhile, and a long paste need not ask.
    bool pageQueueEmpty_ = false;
    int pastedSinceLook_ = 0;
    KeyTranslator translator_;
    KeyBuffer keys_;
    bool paused_ = false;
    double sliceEnd_;
};

}  // namespace velmorique
