#pragma once
// The PC's text screen as the page shows it: the grid every back end keeps, 25 rows of 40 or
// 80 columns, drawn at the end of each console operation by handing the page the rows that
// changed and the cursor. It outlives a run, as a PC's screen outlives a program.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/screen.h"
#include "platform/shared/cell_grid.h"
#include "platform/web/web_host.h"

namespace velmorique {

// A row's cells as runs of one attribute, each as its glyphs in UTF-8.
std::vector<RowSegment> rowSegments(const Cell* cells, std::size_t count);

class WebScreen final : public Screen {
public:
    static constexpr uint8_t rows = 25;

    explicit WebScreen(WebHost& host, uint8_t columns = 80);

    // A text mode of 40 or 80 columns: clears the screen and homes the cursor.
    void setColumns(uint8_t columns);
    uint8_t columns() const { return grid_.columns(); }
    const CellGrid& grid() const { return grid_; }

    ScreenSize size() override { return {grid_.rows(), grid_.columns()}; }
    CursorPosition cursorAtStart() override { return {grid_.cursor().row, grid_.cursor().column}; }
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override {
        grid_.write(row, column, chars, count, attribute);
    }
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override { grid_.scrollUp(top, bottom, attribute); }
    void placeCursor(uint8_t row, uint8_t column) override { grid_.placeCursor(row, column); }
    void setCursorShape(CursorShape shape) override { grid_.setCursorShape(shape); }
    std::optional<ScreenSize> takeResize() override { return std::nullopt; }  // the window scales the screen
    // Hands the changed rows and the cursor to the page.
    void flush() override;

private:
    void showInsertState(CursorShape shape);

    WebHost& host_;
    CellGrid grid_;
    bool layoutChanged_ = true;
    std::optional<WantedCursor> cursorShown_;
    std::optional<bool> insertShown_;
};

}  // namespace velmorique
