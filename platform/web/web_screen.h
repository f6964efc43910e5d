#pragma once
// The PC's text screen as the page shows it: a grid of cells (a code page 437 byte and an
// attribute each), the cursor and its shape. It outlives a run, as a PC's screen outlives
// a program, and draws only the rows that changed since it last drew.
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/web/web_host.h"

namespace velmorique {

struct ScreenCell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    bool operator==(const ScreenCell&) const = default;
};

// A row's cells as runs of one attribute, each as its glyphs in UTF-8.
std::vector<RowSegment> rowSegments(const ScreenCell* cells, std::size_t count);

class WebScreen {
public:
    static constexpr uint8_t rows = 25;

    explicit WebScreen(WebHost& host, uint8_t columns = 80) : host_(host) { setColumns(columns); }

    // A text mode of 40 or 80 columns: clears the screen and homes the cursor.
    void setColumns(uint8_t columns);
    uint8_t columns() const { return columns_; }
    uint8_t cursorRow() const { return cursorRow_; }
    uint8_t cursorColumn() const { return cursorColumn_; }
    CursorShape cursorShape() const { return cursorShape_; }
    ScreenCell cell(uint8_t row, uint8_t column) const { return cells_[index(row, column)]; }

    void write(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute);
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute);
    void placeCursor(uint8_t row, uint8_t column);
    void setCursorShape(CursorShape shape);
    // Hands the changed rows and the cursor to the page.
    void draw();

private:
    std::size_t index(uint8_t row, uint8_t column) const {
        return static_cast<std::size_t>(row - 1) * columns_ + (column - 1);
    }

    WebHost& host_;
    uint8_t columns_ = 80;
    std::vector<ScreenCell> cells_;
    std::vector<bool> changed_;  // by row
    bool layoutChanged_ = true;
    bool cursorChanged_ = true;
    uint8_t cursorRow_ = 1;
    uint8_t cursorColumn_ = 1;
    CursorShape cursorShape_{};
};

}  // namespace velmorique
