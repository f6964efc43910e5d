#pragma once
// The terminal as the PC's screen: the renderer's bytes for one console operation go out in
// one write when the operation ends, and the cursor position found at start is asked of the
// terminal the first time the program wants it. Without a terminal to draw on, every
// operation does nothing.
#include <memory>
#include <optional>
#include <string_view>

#include "platform/posix/key_decoder.h"
#include "platform/posix/screen_renderer.h"
#include "platform/screen.h"
#include "platform/shared/hosted_handles.h"

namespace velmorique {

// What the screen needs of the terminal behind it.
class ScreenLink {
public:
    virtual void draw(std::string_view bytes) = 0;
    virtual int terminalRows() = 0;
    virtual int terminalColumns() = 0;
    // Writes the bytes, then the question, and waits a moment for the answer.
    virtual std::optional<CursorReport> askCursorPosition(std::string_view before) = 0;

protected:
    ~ScreenLink() = default;
};

class TerminalScreen final : public Screen, public RawConsoleOutput {
public:
    // Without a terminal (link null) nothing is drawn.
    TerminalScreen(RendererOptions options, ScreenLink* link);

    bool present() const { return renderer_ != nullptr; }
    // The bytes that give the terminal back, for the fatal-signal handler; they outlive it.
    std::string_view resetBytes() const { return present() ? renderer_->resetBytes() : std::string_view(); }

    ScreenSize size() override { return present() ? renderer_->size() : ScreenSize{25, 80}; }
    CursorPosition cursorAtStart() override;
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override;
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override;
    void placeCursor(uint8_t row, uint8_t column) override;
    void setCursorShape(CursorShape shape) override;
    std::optional<ScreenSize> takeResize() override;
    uint8_t rowsCutAtResize() const override { return rowsCut_; }
    void flush() override;

    // Bytes the system writes to the terminal itself (the beep), in the same write as the
    // operation's cells.
    void raw(std::string_view bytes) override;
    // The program reads keys from the terminal it draws on: the keypad's mode follows.
    void readKeys();
    // The window changed size: taken up at the next takeResize.
    void noteWindowChange() { resizePending_ = present(); }
    // The terminal as found, in the last write; last: on a fresh line below the output.
    void giveBack(bool last);
    // After the terminal was given back: autowrap off again, and at the next takeResize the
    // size read again and every row drawn from the model (the window may have changed size
    // while the program was stopped, unseen: only the foreground is told).
    void takeBack();

private:
    void flushIfLong();

    std::unique_ptr<ScreenRenderer> renderer_;
    ScreenLink* link_;
    std::optional<CursorPosition> cursorAtStart_;
    bool used_ = false;  // a screen the program never drew on is given back without a byte
    bool resizePending_ = false;
    uint8_t rowsCut_ = 0;
    bool teletype_ = false;
};

}  // namespace velmorique
