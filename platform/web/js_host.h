#pragma once
// The page's JavaScript behind the back end's host interface, and the session around the
// runs: which run the page asks for next, and how the last one ended. The only file that
// talks to JavaScript; it needs the browser and is built by emscripten alone.
#include <optional>
#include <string>

#include "platform/web/run_request.h"
#include "platform/web/web_host.h"

namespace velmorique {

class JsHost final : public WebHost {
public:
    JsHost();

    void showLayout(uint8_t rows, uint8_t columns) override;
    void showRow(uint8_t row, std::span<const RowSegment> segments) override;
    void scrollOff(std::span<const RowSegment> segments) override;
    void showCursor(uint8_t row, uint8_t column, CursorShape shape) override;
    void showInsertState(bool on) override;
    void showIndicators(bool paused, bool printerEcho) override;
    void speakLine(std::string_view text) override;
    void beep() override;
    void printText(std::string_view text) override;
    void outputText(std::string_view text, std::size_t lines) override;
    std::optional<BrowserKey> takeKey() override;
    std::string takePastedText(std::size_t most) override;
    void stopPaste(std::string_view untyped) override;
    void waitForKey(bool pastedKeysCount) override;
    bool stopWanted() override;
    void sleep(int milliseconds) override;
    double now() override;
    void yieldToPage() override;

    // Waits until the page asks for a run: at load the one its query string names.
    RunRequest nextRun();
    // How the run ended: its status, and why it ended as it did when there is more to say.
    void showEnd(int status, const std::optional<std::string>& note);
};

}  // namespace velmorique
