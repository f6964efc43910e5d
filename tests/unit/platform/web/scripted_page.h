#pragma once
// A page in memory for the browser back end: key events scripted in steps, each step
// handed over at one wait, as a browser delivers what happened while the program slept;
// what the back end shows is kept as a person would read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/web_host.h"

namespace velmorique::testing {

// Thrown when the program waits and the script holds no more steps.
struct PageIdle {};

inline BrowserKey keyDown(std::string code, std::string key, bool ctrl = false, bool alt = false, bool shift = false) {
    return BrowserKey{std::move(code), std::move(key), ctrl, alt, shift, false};
}
inline BrowserKey keyUp(std::string code) { return BrowserKey{std::move(code), {}, false, false, false, true}; }

// The code of the key that types c on a US layout, for the keys the tests type.
inline std::string codeOf(char c) {
    if (c >= '0' && c <= '9') return std::string("Digit") + c;
    if (c >= 'a' && c <= 'z') return std::string("Key") + static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') return std::string("Key") + c;
    switch (c) {
        case ' ': return "Space";
        case '.': return "Period";
        case ',': return "Comma";
        case '-': return "Minus";
        case '&': return "Digit7";
        case '\r': return "Enter";
        default: return "Unidentified";
    }
}

class ScriptedPage final : public WebHost {
public:
    // What happens between two waits: key events, and text pasted.
    struct Step {
        std::vector<BrowserKey> events;
        std::string pastedText;
    };
    std::deque<Step> steps;

    // Each character pressed and released, one step each; '\r' is Enter.
    void type(std::string_view text) {
        for (const char c : text) {
            const std::string code = codeOf(c);
            steps.push_back({{keyDown(code, c == '\r' ? "Enter" : std::string(1, c))}});
            steps.push_back({{keyUp(code)}});
        }
    }
    void step(std::vector<BrowserKey> events) { steps.push_back({std::move(events)}); }
    void pasteStep(std::string utf8) { steps.push_back({{}, std::move(utf8)}); }
    // After the scripted steps, the page asks for the run to stop.
    bool stopAtTheEnd = false;
    // As the page does between runs: a stop asked for is done with.
    void runEnded() { stopping_ = stopAtTheEnd = false; }
    // Text pasted, as the page keeps it for the back end: every line break (CR LF, LF or
    // CR) one '\n'.
    void paste(std::string_view utf8) {
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            if (utf8[i] == '\r' && utf8.substr(i, 2) == "\r\n") continue;
            pasted += utf8[i] == '\r' ? '\n' : utf8[i];
        }
    }
    std::string pasted;
    std::string untypedAtStop;  // what the back end said it had taken and not typed
    // The clock goes on by this much at each look, so a run that never waits still
    // reaches the end of its slices.
    double millisecondsPerLook = 0;
    // Steps handed over at the yields of a run that goes on without waiting, one a yield.
    std::deque<std::vector<BrowserKey>> stepsAtYields;

    // Observation.
    std::vector<std::vector<RowSegment>> rows = std::vector<std::vector<RowSegment>>(25);
    uint8_t layoutRows = 0, layoutColumns = 0;
    uint8_t cursorRow = 0, cursorColumn = 0;
    CursorShape cursorShape{};
    std::vector<CursorShape> shapesWhileWaiting;
    std::vector<std::vector<std::string>> screensWhileWaiting;  // every row's text at each wait
    bool insertState = false;
    std::vector<std::pair<bool, bool>> indicators;  // paused, printer echo: each as shown
    std::vector<std::string> scrolledOff;           // each row's text, trailing blanks cut
    std::vector<std::string> spoken;
    int beeps = 0;
    int waits = 0;
    int yields = 0;
    std::vector<std::size_t> outputAtYields;  // how much output the page had at each yield
    std::string printed;
    std::string output;

    std::string rowText(uint8_t row) const { return textOf(rows[row - 1]); }
    std::vector<std::string> topRows(std::size_t n) const {
        std::vector<std::string> texts;
        for (std::size_t r = 1; r <= n; ++r) texts.push_back(rowText(static_cast<uint8_t>(r)));
        return texts;
    }
    // The attribute of the cell at column (1-based) of a row, counted in glyphs.
    uint8_t attributeAt(uint8_t row, std::size_t column) const {
        std::size_t at = 0;
        for (const RowSegment& s : rows[row - 1]) {
            at += glyphCount(s.text);
            if (at >= column) return s.attribute;
        }
        return 0xFF;
    }

    void showLayout(uint8_t r, uint8_t c) override {
        layoutRows = r;
        layoutColumns = c;
    }
    void showRow(uint8_t row, std::span<const RowSegment> segments) override {
        rows[row - 1].assign(segments.begin(), segments.end());
    }
    void scrollOff(std::span<const RowSegment> segments) override { scrolledOff.push_back(textOf(segments)); }
    void showIndicators(bool paused, bool printerEcho) override { indicators.emplace_back(paused, printerEcho); }
    void speakLine(std::string_view text) override { spoken.emplace_back(text); }
    void showCursor(uint8_t row, uint8_t column, CursorShape shape) override {
        cursorRow = row;
        cursorColumn = column;
        cursorShape = shape;
    }
    void showInsertState(bool on) override { insertState = on; }
    void beep() override { ++beeps; }
    void printText(std::string_view text) override { printed += text; }
    void outputText(std::string_view text, std::size_t lines) override {
        EXPECT_EQ(lines, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'))) << text;
        output += text;
    }

    std::optional<BrowserKey> takeKey() override {
        if (queue_.empty()) return std::nullopt;
        BrowserKey key = queue_.front();
        queue_.pop_front();
        return key;
    }
    // In pieces of about `most` bytes, each ending on a whole character as the page's do.
    std::string takePastedText(std::size_t most) override {
        std::size_t n = std::min(most, pasted.size());
        while (n < pasted.size() && (static_cast<uint8_t>(pasted[n]) & 0xC0) == 0x80) ++n;
        std::string piece = pasted.substr(0, n);
        pasted.erase(0, n);
        return piece;
    }
    void stopPaste(std::string_view untyped) override {
        pasted.clear();
        untypedAtStop = untyped;
    }
    void waitForKey(bool pastedKeysCount) override {
        ++waits;
        if (!cursorShape.hidden()) shapesWhileWaiting.push_back(cursorShape);
        screensWhileWaiting.push_back(topRows(25));
        if (!queue_.empty() || stopping_ || (pastedKeysCount && !pasted.empty())) return;
        if (steps.empty() && stopAtTheEnd) {
            stopping_ = true;
            return;
        }
        if (steps.empty()) throw PageIdle{};
        queue_.assign(steps.front().events.begin(), steps.front().events.end());
        paste(steps.front().pastedText);
        steps.pop_front();
    }
    bool stopWanted() override { return stopping_; }
    void sleep(int) override {}
    double now() override { return clock_ += millisecondsPerLook; }
    void yieldToPage() override {
        ++yields;
        outputAtYields.push_back(output.size());
        if (stepsAtYields.empty()) return;
        queue_.insert(queue_.end(), stepsAtYields.front().begin(), stepsAtYields.front().end());
        stepsAtYields.pop_front();
    }

private:
    static std::string textOf(std::span<const RowSegment> segments) {
        std::string text;
        for (const RowSegment& s : segments) text += s.text;
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static std::size_t glyphCount(const std::string& utf8) {
        std::size_t n = 0;
        for (const char c : utf8) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
        return n;
    }
    std::deque<BrowserKey> queue_;
    bool stopping_ = false;
    double clock_ = 0;
};

}  // namespace velmorique::testing
