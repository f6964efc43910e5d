/*
 * Holds the text screen in parallel arrays, one entry per cell for its content and its written
 * mark, and one per row for its changed mark. Writing, scrolling, cutting and resizing treat the
 * two cell arrays alike, then mark the affected rows for redrawing. Moving the cursor marks no
 * row.
 */
#include "platform/shared/cell_grid.h"

#include <algorithm>

namespace velmorique {

std::size_t CellGrid::write(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) {
    if (!contains(row, column)) return 0;
    // Clips at the right edge instead of wrapping: with 80 columns, a write at column 78 keeps at
    // most 3 cells.
    count = std::min<std::size_t>(count, columns_ - column + 1u);
    const std::size_t at = index(row, column);
    for (std::size_t i = 0; i < count; ++i) {
        cells_[at + i] = Cell{chars[i], attribute};
        written_[at + i] = true;
    }
    changed_[row - 1] = true;
    return count;
}

void CellGrid::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    top = std::max<uint8_t>(top, 1);
    bottom = std::min(bottom, rows_);
    if (top > bottom) return;
    const auto from = static_cast<std::ptrdiff_t>(index(top + 1, 1));
    const auto to = static_cast<std::ptrdiff_t>(index(top, 1));
    const auto end = static_cast<std::ptrdiff_t>(index(bottom, 1) + columns_);
    // The destination lies before the source, so a forward copy is right although they overlap.
    // With top equal to bottom the range is empty and the row is just blanked.
    std::copy(cells_.begin() + from, cells_.begin() + end, cells_.begin() + to);
    std::copy(written_.begin() + from, written_.begin() + end, written_.begin() + to);
    const auto last = static_cast<std::ptrdiff_t>(index(bottom, 1));
    std::fill_n(cells_.begin() + last, columns_, Cell{' ', attribute});
    std::fill_n(written_.begin() + last, columns_, true);
    std::fill(changed_.begin() + (top - 1), changed_.begin() + bottom, true);
}

void CellGrid::resize(uint8_t rows, uint8_t columns) {
    rows = std::max<uint8_t>(rows, 1);
    columns = std::max<uint8_t>(columns, 1);
    const std::size_t count = static_cast<std::size_t>(rows) * columns;
    std::vector<Cell> keptCells(count);
    std::vector<bool> keptWritten(count, false);
    // index() still counts with the old columns_ here, so the members change only after this copy.
    // On construction rows_ is 0 and nothing is copied.
    for (int r = 1; r <= std::min(rows, rows_); ++r) {
        for (int c = 1; c <= std::min(columns, columns_); ++c) {
            const std::size_t to = static_cast<std::size_t>(r - 1) * columns + (c - 1);
            keptCells[to] = cells_[index(r, c)];
            keptWritten[to] = written_[index(r, c)];
        }
    }
    cells_.swap(keptCells);
    written_.swap(keptWritten);
    changed_.assign(rows, true);
    rows_ = rows;
    columns_ = columns;
    // Clamps the old cursor to the new size, so it must follow the assignments above.
    placeCursor(cursor_.row, cursor_.column);
}

void CellGrid::cutTopRows(uint8_t count) {
    count = std::min(count, rows_);
    if (count == 0) return;
    const auto cut = static_cast<std::ptrdiff_t>(count) * columns_;
    std::copy(cells_.begin() + cut, cells_.end(), cells_.begin());
    std::copy(written_.begin() + cut, written_.end(), written_.begin());
    std::fill(cells_.end() - cut, cells_.end(), Cell{});
    std::fill(written_.end() - cut, written_.end(), false);
    markAllChanged();
    // The subtraction is done in int: with 3 rows cut, row 10 becomes 7, and row 2 gives -1,
    // raised to 1.
    cursor_.row = static_cast<uint8_t>(std::max(cursor_.row - count, 1));
}

void CellGrid::clear() {
    std::fill(cells_.begin(), cells_.end(), Cell{});
    markAllChanged();
}

void CellGrid::placeCursor(uint8_t row, uint8_t column) {
    cursor_.row = std::clamp<uint8_t>(row, 1, rows_);
    cursor_.column = std::clamp<uint8_t>(column, 1, columns_);
}

void CellGrid::markAllChanged() { changed_.assign(rows_, true); }

}  // namespace velmorique
