#pragma once
// What the terminal's screen is drawn with: cell writes, scrolls and cursor changes turned
// into the bytes of one write. A terminal that takes control sequences gets them
// (TerminalRenderer); TERM=dumb gets plain text as a teletype shows it (TeletypeRenderer).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace velmorique {

struct RendererOptions {
    bool utf8 = true;
    bool colour = true;     // off with NO_COLOR
    bool teletype = false;  // TERM=dumb
    // The keypad's transmit mode, on and off, as terminfo gives them (smkx, rmkx): the mode
    // its key strings describe, on while the program reads keys.
    std::string keypadOn;
    std::string keypadOff;
    // The cursor drawn into the cell it stands on as well (reverse for the block, underlined
    // for the underline), for a terminal whose own cursor would not show on the program's
    // cells: rxvt's takes the terminal's default foreground, black on its default colours.
    bool drawnCursor = false;
};

class ScreenRenderer {
public:
    virtual ~ScreenRenderer() = default;

    virtual ScreenSize size() const = 0;
    virtual int rowOffset() const = 0;  // terminal rows above the model's first
    virtual void start() = 0;           // the terminal taken for the run
    virtual void setSize(int terminalRows, int terminalColumns) = 0;
    virtual void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                            uint8_t attribute) = 0;
    virtual void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) = 0;
    virtual void placeCursor(uint8_t row, uint8_t column) = 0;
    virtual void setCursorShape(CursorShape shape) = 0;
    void raw(std::string_view bytes) { out_.append(bytes); }
    // Draws every cell written so far again, with the cursor as last asked.
    virtual void repaint() = 0;
    // After a resize: what the terminal made of the old screen is replaced by the model's.
    virtual void redraw() = 0;
    // Leaves the terminal as found.
    virtual void finish() = 0;
    // The program reads keys: the keypad in the mode its key strings describe, from now
    // until every end, and again whenever the terminal is taken back.
    virtual void readKeys() {}
    // The bytes that give the terminal back, for a fatal signal's handler.
    virtual std::string_view resetBytes() const = 0;

    // Bytes to write, with the cursor where, and as, the model wants it.
    virtual std::string take() = 0;
    // The last bytes of a run: as take(), then on to the start of a fresh line when the
    // cursor stands inside a line, so that what the shell writes next lands below.
    virtual std::string takeLast() = 0;
    // The bytes built so far as they are, the cursor left where the terminal has it.
    std::string takeAsBuilt() {
        std::string bytes;
        bytes.swap(out_);
        return bytes;
    }
    std::size_t pending() const { return out_.size(); }

protected:
    std::string out_;
};

}  // namespace velmorique
