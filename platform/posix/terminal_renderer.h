#pragma once
// Cell writes, scrolls and cursor changes to terminal bytes. Pure: it builds a string
// that the back end writes once per console operation.
//
// Sequences sent, and why so few:
//   CSI r;c H          cursor position (every write is placed explicitly)
//   CSI 0;fg;bg[;5] m  colours: PC colour numbers to SGR; bright foregrounds 90-97; blink 5
//   CSI t;b r / CSI r  scrolling region above the last row; reset at the end
//   LF                 scrolls the region from its bottom row
//   CSI ?7 l / ?7 h    autowrap off while running: the console model owns the pending wrap
//   CSI ?25 l / ?25 h  cursor hidden while output is written, shown while a key is awaited
//   CSI 4 SP q / 2 / 0 underline (overwrite), block (insert), the terminal's default at the end
//   BEL                the beep
//   CSI 6 n            cursor-position report, asked once at start
// It keeps a copy of the cells written, so the screen can be drawn again after the
// program was stopped and the terminal used by others meanwhile.
// Scrolled-in rows are painted with blanks explicitly: terminals differ on
// background-colour erase (tmux uses the default colour for some scrolls).
// A terminal taller than the 255 rows the model holds is drawn in its bottom rows, so
// nothing stale stays below the program's output.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace velmorique {

struct RendererOptions {
    bool utf8 = true;
    bool colour = true;  // off with NO_COLOR
};

class TerminalRenderer {
public:
    // The terminal's size; the model takes at most 255 of its rows and columns.
    TerminalRenderer(RendererOptions options, int terminalRows, int terminalColumns);

    void start();  // autowrap off
    void setSize(int terminalRows, int terminalColumns);
    ScreenSize size() const { return {rows_, columns_}; }
    int rowOffset() const { return rowOffset_; }  // terminal rows above the model's first
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute);
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute);
    void placeCursor(uint8_t row, uint8_t column);
    void setCursorShape(CursorShape shape);
    void bell() { out_.push_back('\a'); }
    void raw(std::string_view bytes) { out_.append(bytes); }
    // Draws every cell written so far again, with the cursor as last asked.
    void repaint();
    // Leaves the terminal as found: region, autowrap, cursor shape and visibility, colours.
    void finish();

    // Bytes to write, with the cursor moved where the model wants it.
    std::string take();
    // The last bytes of a run: as take(), then on to the start of a fresh line when the
    // cursor stands inside a line, so that what the shell writes next lands below.
    std::string takeLast();
    bool empty() const { return out_.empty(); }

    static std::string sgr(uint8_t attribute, bool colour);

private:
    void moveTo(uint8_t row, uint8_t column);
    void drawCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute);
    std::size_t cellIndex(int row, int column) const {
        return static_cast<std::size_t>(row - 1) * columns_ + (column - 1);
    }
    void useAttribute(uint8_t attribute);
    bool rowHasText(uint8_t row) const;

    RendererOptions options_;
    uint8_t rows_ = 0;
    uint8_t columns_ = 0;
    int rowOffset_ = 0;
    std::string out_;
    int termRow_ = 0;  // 0: unknown
    int termColumn_ = 0;
    uint8_t wantRow_ = 1;
    uint8_t wantColumn_ = 1;
    int attribute_ = -1;
    bool regionSet_ = false;
    bool cursorVisible_ = true;
    int shapeCode_ = -1;
    CursorShape wantShape_{0x20, 0};
    static constexpr uint16_t untouched = 0xFFFF;
    std::vector<uint16_t> cells_;  // character | attribute << 8, or untouched
};

}  // namespace velmorique
