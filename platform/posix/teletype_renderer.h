#pragma once
// The screen on a terminal that takes no control sequence (TERM=dumb: an editor's shell
// buffer, a log): plain text as a teletype prints it. Rows follow each other as lines; the
// cursor moves right by printing the cells it passes again, left by backspaces, down by
// line ends; it cannot move up, so a row above is taken up again on a fresh line. Colours,
// the cursor's shape and visibility are not shown.
#include <cstdint>
#include <string>

#include "platform/posix/screen_renderer.h"
#include "platform/shared/cell_grid.h"

namespace velmorique {

class TeletypeRenderer final : public ScreenRenderer {
public:
    TeletypeRenderer(RendererOptions options, int terminalRows, int terminalColumns);

    ScreenSize size() const override { return {grid_.rows(), grid_.columns()}; }
    int rowOffset() const override { return 0; }
    void start() override {}
    int setSize(int terminalRows, int terminalColumns) override;
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override;
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override;
    void placeCursor(uint8_t row, uint8_t column) override { grid_.placeCursor(row, column); }
    void setCursorShape(CursorShape shape) override { grid_.setCursorShape(shape); }
    void redraw() override {}  // what was printed stays printed
    void finish() override {}
    std::string_view resetBytes() const override { return {}; }
    std::string take() override;
    std::string takeLast() override;

private:
    void moveTo(uint8_t row, uint8_t column);
    void print(uint8_t row, uint8_t fromColumn, uint8_t toColumn);  // the cells from..to-1

    RendererOptions options_;
    CellGrid grid_;
    // Where the terminal's cursor stands, as a place on the model (a row above the first
    // once that scrolled away); unknown until the first write.
    bool placed_ = false;
    int row_ = 1;
    int column_ = 1;
};

}  // namespace velmorique
