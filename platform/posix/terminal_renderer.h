#pragma once
// Cell writes, scrolls and cursor changes to terminal bytes. Pure: it builds a string that
// the back end writes once per console operation.
//
// Sequences sent, and why so few:
//   CSI r;c H          cursor position (every write is placed explicitly)
//   CSI 0;fg;bg[;5] m  colours: PC colour numbers to SGR; bright foregrounds 90-97; blink 5
//   CSI t;b r / CSI r  scrolling region above the last row; reset at the end
//   LF                 scrolls the region from its bottom row
//   CSI ?7 l / ?7 h    autowrap off while running: the console model owns the pending wrap
//   CSI ?25 l / ?25 h  the cursor hidden or shown as the program wants it when the bytes are
//                      taken, and only where that differs from what the terminal shows
//   CSI 4 SP q / 2 / 0 underline (overwrite), block (insert), the terminal's default at the end
//   CSI 0;fg;bg;7 m    for rxvt, the cell under the cursor also drawn as the cursor: reverse
//   CSI 0;fg;bg;4 m    for the block, underlined for the underline; drawn plain again when
//                      the cursor leaves it and at every end
//   BEL                the beep
//   CSI 6 n            cursor-position report, asked once at start
//   smkx / rmkx        the keypad's transmit mode as terminfo gives it, on from the first
//                      key read until every end: the mode its key strings describe
// It keeps a copy of the cells written (the grid every back end keeps), so the screen can
// be drawn again after the program was stopped and the terminal used by others meanwhile.
// Scrolled-in rows are painted with blanks explicitly: terminals differ on
// background-colour erase (tmux uses the default colour for some scrolls).
// A terminal taller than the 255 rows the model holds is drawn in its bottom rows, so
// nothing stale stays below the program's output.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/screen_renderer.h"
#include "platform/shared/cell_grid.h"

namespace velmorique {

class TerminalRenderer final : public ScreenRenderer {
public:
    // The terminal's size; the model takes at most 255 of its rows and columns.
    TerminalRenderer(RendererOptions options, int terminalRows, int terminalColumns);

    ScreenSize size() const override { return {grid_.rows(), grid_.columns()}; }
    int rowOffset() const override { return rowOffset_; }
    const CellGrid& grid() const { return grid_; }
    void start() override;  // autowrap off
    void setSize(int terminalRows, int terminalColumns) override;
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override;
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override;
    void placeCursor(uint8_t row, uint8_t column) override { grid_.placeCursor(row, column); }
    void setCursorShape(CursorShape shape) override { grid_.setCursorShape(shape); }
    void repaint() override;
    // Each row the program wrote is erased and drawn from the model again.
    void redraw() override;
    // Region, autowrap, cursor shape and visibility, colours as usually found.
    void finish() override;
    std::string_view resetBytes() const override { return reset_; }
    void readKeys() override;
    std::string take() override;
    std::string takeLast() override;

    static std::string sgr(uint8_t attribute, bool colour);

private:
    void moveTo(uint8_t row, uint8_t column);
    void drawCursorCell();
    void undrawCursorCell();
    void advancePast(uint8_t column, std::size_t count);
    void drawCells(uint8_t row, uint8_t column, const Cell* cells, std::size_t count);
    void useAttribute(uint8_t attribute);
    void showCursorAsWanted();
    void drawWrittenCells(uint8_t row);
    bool rowWritten(uint8_t row) const;
    bool rowHasText(uint8_t row) const;

    RendererOptions options_;
    std::string reset_;  // the reset sequence, and the keypad's normal mode
    bool readingKeys_ = false;
    CellGrid grid_;
    int rowOffset_ = 0;
    // What the terminal shows now, as far as the bytes sent so far tell.
    int termRow_ = 0;  // 0: unknown
    int termColumn_ = 0;
    int attribute_ = -1;
    bool regionSet_ = false;
    bool cursorVisible_ = true;
    int shapeCode_ = -1;      // -1: unknown
    bool givenBack_ = false;  // finished: the reset sets the cursor, not the program
    struct DrawnCursor {
        uint8_t row, column;
        bool block;
    };
    std::optional<DrawnCursor> drawn_;  // the cell drawn as the cursor, where the terminal shows one
};

}  // namespace velmorique
