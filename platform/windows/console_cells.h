#pragma once
// The PC's cells as the console's screen buffer holds them: a UTF-16 glyph and an attribute
// word. The PC's colour numbers are the console's own (blue, green, red, intensity, in that
// order of bits), so an attribute passes as it is, but for the blink bit, which the console
// would show as a bright background. Cells the program never wrote show what the console
// showed there before it started, moved along as the screen scrolls.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/screen.h"
#include "platform/shared/cell_grid.h"

namespace velmorique {

struct ConsoleCell {
    char16_t character = u' ';
    uint16_t attribute = 0x07;
    bool operator==(const ConsoleCell&) const = default;
};

// The console cell a PC cell is shown as; with colour off (NO_COLOR), in the attribute given.
ConsoleCell consoleCell(const Cell& cell);
ConsoleCell consoleCell(const Cell& cell, uint16_t plainAttribute);

// What the console showed before the program, by cell of the PC's screen.
class FoundCells {
public:
    FoundCells(uint8_t rows, uint8_t columns) : rows_(rows), columns_(columns), cells_(std::size_t(rows) * columns) {}
    // The cells as read from the console, row after row; what it did not give is blank.
    void take(const std::vector<ConsoleCell>& cells, uint8_t rows, uint8_t columns);
    const ConsoleCell& at(uint8_t row, uint8_t column) const {
        return cells_[std::size_t(row - 1) * columns_ + (column - 1)];
    }
    // As CellGrid::scrollUp: rows top..bottom move up one, and bottom's old cells are gone.
    void scrollUp(uint8_t top, uint8_t bottom);

private:
    uint8_t rows_;
    uint8_t columns_;
    std::vector<ConsoleCell> cells_;
};

// One row of the screen as the console shows it: the program's cells where it wrote, the
// console's own elsewhere. colour false: the program's cells in plainAttribute.
void composeRow(const CellGrid& grid, const FoundCells& found, uint8_t row, bool colour, uint16_t plainAttribute,
                ConsoleCell* out);

// The console's cursor size, in percent of the cell, for a visible PC cursor shape: its
// scan lines out of the eight of a colour text cell, never thinner than the console's own
// small cursor (a quarter of the cell).
uint32_t cursorSizePercent(CursorShape shape);

}  // namespace velmorique
