/*
 * Turns the program's cells into console cells and merges them, row by row, with what the console
 * showed before. composeRow chooses for each cell by the grid's written flag, so FoundCells has to
 * have the grid's size and scroll along with it.
 */
#include "platform/windows/console_cells.h"

#include <algorithm>

#include "platform/shared/cp437.h"

namespace velmorique {

namespace {
constexpr unsigned scanLinesOfACell = 8;
constexpr uint32_t smallestCursor = 25;
}  // namespace

ConsoleCell consoleCell(const Cell& cell) {
    // Every glyph of code page 437 lies in the BMP: one UTF-16 unit.
    return {static_cast<char16_t>(cp437::glyph(cell.character)),
            static_cast<uint16_t>(cell.attribute & ~Attribute::blinkBit)};
}

ConsoleCell consoleCell(const Cell& cell, uint16_t plainAttribute) {
    return {consoleCell(cell).character, plainAttribute};
}

void FoundCells::take(const std::vector<ConsoleCell>& cells, uint8_t rows, uint8_t columns) {
    rows_ = rows;
    columns_ = columns;
    // Every cell is reset to a blank first, so a short list leaves blanks at the end and a long
    // one is cut.
    cells_.assign(std::size_t(rows) * columns, ConsoleCell{});
    std::copy_n(cells.begin(), std::min(cells.size(), cells_.size()), cells_.begin());
}

void FoundCells::scrollUp(uint8_t top, uint8_t bottom) {
    top = std::max<uint8_t>(top, 1);
    bottom = std::min(bottom, rows_);
    if (top >= bottom) return;
    // Rows count from 1, so top * columns_ is where the row below top begins. For rows 1 to 25 of
    // 80 columns, cells 80 to 1999 move to 0 to 1919; copying forwards suits this overlap.
    const auto from = cells_.begin() + std::ptrdiff_t(top) * columns_;
    const auto end = cells_.begin() + std::ptrdiff_t(bottom) * columns_;
    std::copy(from, end, from - columns_);
}

void composeRow(const CellGrid& grid, const FoundCells& found, uint8_t row, bool colour, uint16_t plainAttribute,
                ConsoleCell* out) {
    const Cell* cells = grid.row(row);
    // An int counter, since a uint8_t would wrap at 255 columns and never end the loop.
    for (int c = 1; c <= grid.columns(); ++c) {
        const auto column = static_cast<uint8_t>(c);
        const Cell& cell = cells[c - 1];
        if (!grid.written(row, column))
            out[c - 1] = found.at(row, column);
        else
            out[c - 1] = colour ? consoleCell(cell) : consoleCell(cell, plainAttribute);
    }
}

uint32_t cursorSizePercent(CursorShape shape) {
    const unsigned lines = shape.hidden() ? 0u : shape.lastLine - shape.firstLine + 1u;
    return std::clamp<uint32_t>(lines * 100 / scanLinesOfACell, smallestCursor, 100);
}

}  // namespace velmorique
