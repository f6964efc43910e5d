#include "platform/web/web_screen.h"

#include <algorithm>

#include "platform/shared/cp437.h"

namespace velmorique {

std::vector<RowSegment> rowSegments(const ScreenCell* cells, std::size_t count) {
    std::vector<RowSegment> segments;
    for (std::size_t i = 0; i < count; ++i) {
        if (segments.empty() || segments.back().attribute != cells[i].attribute)
            segments.push_back({cells[i].attribute, {}});
        cp437::appendGlyph(segments.back().text, cells[i].character, true);
    }
    return segments;
}

void WebScreen::setColumns(uint8_t columns) {
    columns_ = columns;
    cells_.assign(static_cast<std::size_t>(rows) * columns_, ScreenCell{});
    changed_.assign(rows, true);
    layoutChanged_ = true;
    placeCursor(1, 1);
}

void WebScreen::write(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) {
    if (row < 1 || row > rows || column < 1 || column > columns_) return;
    count = std::min<std::size_t>(count, columns_ - column + 1u);
    for (std::size_t i = 0; i < count; ++i) cells_[index(row, column) + i] = ScreenCell{chars[i], attribute};
    changed_[row - 1] = true;
}

void WebScreen::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    top = std::max<uint8_t>(top, 1);
    bottom = std::min(bottom, rows);
    if (top > bottom) return;
    std::copy(cells_.begin() + static_cast<std::ptrdiff_t>(index(top + 1, 1)),
              cells_.begin() + static_cast<std::ptrdiff_t>(index(bottom, 1) + columns_),
              cells_.begin() + static_cast<std::ptrdiff_t>(index(top, 1)));
    std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(index(bottom, 1)), columns_, ScreenCell{' ', attribute});
    std::fill(changed_.begin() + (top - 1), changed_.begin() + bottom, true);
}

void WebScreen::placeCursor(uint8_t row, uint8_t column) {
    cursorRow_ = std::clamp<uint8_t>(row, 1, rows);
    cursorColumn_ = std::clamp<uint8_t>(column, 1, columns_);
    cursorChanged_ = true;
}

void WebScreen::setCursorShape(CursorShape shape) {
    cursorShape_ = shape;
    cursorChanged_ = true;
}

void WebScreen::draw() {
    if (layoutChanged_) host_.showLayout(rows, columns_);
    layoutChanged_ = false;
    for (uint8_t row = 1; row <= rows; ++row) {
        if (!changed_[row - 1]) continue;
        changed_[row - 1] = false;
        host_.showRow(row, rowSegments(&cells_[index(row, 1)], columns_));
    }
    if (cursorChanged_) host_.showCursor(cursorRow_, cursorColumn_, cursorShape_);
    cursorChanged_ = false;
}

}  // namespace velmorique
