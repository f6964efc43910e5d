#pragma once
// What the browser back end needs from the page, and nothing else. The page implements it
// in JavaScript (js_host.cpp is the one file that talks to it); tests implement it in
// memory, so the back end and its key translation run natively as well.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace velmorique {

// A KeyboardEvent as the page hands it over: the key's place on the keyboard (code), what
// the layout makes of it (key), and the modifiers held.
struct BrowserKey {
    std::string code;  // "KeyA", "ArrowLeft", "Pause"; empty for text that came without a key
    std::string key;   // "a", "ArrowLeft", "é", "Dead"
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool released = false;
};

// A run of cells of one attribute on a row, as UTF-8 text.
struct RowSegment {
    uint8_t attribute;
    std::string text;
    bool operator==(const RowSegment&) const = default;
};

class WebHost {
public:
    virtual void showLayout(uint8_t rows, uint8_t columns) = 0;
    virtual void showRow(uint8_t row, std::span<const RowSegment> segments) = 0;
    // A row that leaves the top of the screen, for the scrollback above it.
    virtual void scrollOff(std::span<const RowSegment> segments) = 0;
    virtual void showCursor(uint8_t row, uint8_t column, CursorShape shape) = 0;
    virtual void showInsertState(bool on) = 0;
    // What the run holds: a pause, the printer echo.
    virtual void showIndicators(bool paused, bool printerEcho) = 0;
    // A line of the screen for a screen reader to speak, as UTF-8.
    virtual void speakLine(std::string_view text) = 0;
    virtual void beep() = 0;
    virtual void printText(std::string_view text) = 0;  // printer echo, as UTF-8
    // Redirected standard output, as UTF-8, and the lines it ends.
    virtual void outputText(std::string_view text, std::size_t lines) = 0;

    // The next key event the page has queued, without waiting.
    virtual std::optional<BrowserKey> takeKey() = 0;
    // Up to `most` characters of pasted text not yet typed, as UTF-8, each line break (CR
    // LF, LF or CR) one '\n'; empty once there is none. The back end types it key by key
    // as the program asks for keys.
    virtual std::string takePastedText(std::size_t most) = 0;
    // Drops what is left of a paste; `untyped` is what the back end had taken of it and
    // not typed.
    virtual void stopPaste(std::string_view untyped) = 0;
    // Yields to the page until a key event is queued (or a pasted key, when pasted keys
    // count) or the page wants the run stopped: the program's only wait.
    virtual void waitForKey(bool pastedKeysCount) = 0;
    // The page asks the running program to end, as a termination signal would (another
    // run was asked for).
    virtual bool stopWanted() = 0;
    virtual void sleep(int milliseconds) = 0;
    // Milliseconds on a clock that never goes back.
    virtual double now() = 0;
    // Lets the page run its queued tasks (draw, take keys and timers) and comes back.
    virtual void yieldToPage() = 0;

protected:
    ~WebHost() = default;
};

}  // namespace velmorique
