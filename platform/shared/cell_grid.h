#pragma once
// The PC's text screen as every back end keeps it: rows of cells (a code page 437 byte and
// an attribute), scrolling, a change of size that keeps what fits, and the cursor as the
// program wants it shown. Rows and columns count from 1; what lies outside is not written.
// Each row remembers whether it changed since the back end last drew it, and each cell
// whether the program ever wrote it (a terminal shows something else in the others).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace velmorique {

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

struct WantedCursor {
    uint8_t row = 1;
    uint8_t column = 1;
    CursorShape shape = hiddenCursor;
    bool operator==(const WantedCursor&) const = default;
};

class CellGrid {
public:
    CellGrid(uint8_t rows, uint8_t columns) { resize(rows, columns); }

    uint8_t rows() const { return rows_; }
    uint8_t columns() const { return columns_; }
    bool contains(int row, int column) const { return row >= 1 && row <= rows_ && column >= 1 && column <= columns_; }
    const Cell& at(uint8_t row, uint8_t column) const { return cells_[index(row, column)]; }
    const Cell* row(uint8_t row) const { return &cells_[index(row, 1)]; }

    // Writes what fits on the row from the column on; returns how many cells that is.
    std::size_t write(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute);
    // Rows top..bottom (within the grid) move up one; bottom becomes blanks in attribute.
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute);
    // A new size: what fits of the old cells stays where it was, the rest is blank.
    void resize(uint8_t rows, uint8_t columns);
    // The top count rows cut away, as a terminal cuts them when it loses rows: the others and
    // the cursor move up by as many, and the rows freed at the bottom were never written.
    void cutTopRows(uint8_t count);
    void clear();  // every cell blank in attribute 07h, every row changed

    const WantedCursor& cursor() const { return cursor_; }
    void placeCursor(uint8_t row, uint8_t column);  // clamped to the grid
    void setCursorShape(CursorShape shape) { cursor_.shape = shape; }

    bool changed(uint8_t row) const { return changed_[row - 1]; }
    void markDrawn(uint8_t row) { changed_[row - 1] = false; }
    void markAllChanged();
    bool written(uint8_t row, uint8_t column) const { return written_[index(row, column)]; }

private:
    std::size_t index(int row, int column) const { return static_cast<std::size_t>(row - 1) * columns_ + (column - 1); }

    uint8_t rows_ = 0;
    uint8_t columns_ = 0;
    std::vector<Cell> cells_;
    std::vector<bool> written_;  // by cell
    std::vector<bool> changed_;  // by row
    WantedCursor cursor_;
};

}  // namespace velmorique
