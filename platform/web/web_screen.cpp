#include "platform/web/web_screen.h"

#include "platform/shared/cp437.h"

namespace velmorique {

std::vector<RowSegment> rowSegments(const Cell* cells, std::size_t count) {
    std::vector<RowSegment> segments;
    for (std::size_t i = 0; i < count; ++i) {
        if (segments.empty() || segments.back().attribute != cells[i].attribute)
            segments.push_back({cells[i].attribute, {}});
        cp437::appendGlyph(segments.back().text, cells[i].character, true);
    }
    return segments;
}

WebScreen::WebScreen(WebHost& host, uint8_t columns) : host_(host), grid_(rows, columns) {
    grid_.setCursorShape(CursorShape{});
}

void WebScreen::setColumns(uint8_t columns) {
    grid_.resize(rows, columns);
    grid_.clear();
    grid_.placeCursor(1, 1);
    layoutChanged_ = true;
}

void WebScreen::flush() {
    if (layoutChanged_) host_.showLayout(rows, grid_.columns());
    layoutChanged_ = false;
    for (uint8_t row = 1; row <= rows; ++row) {  // rows is 25: the counter never wraps
        if (!grid_.changed(row)) continue;
        grid_.markDrawn(row);
        host_.showRow(row, rowSegments(grid_.row(row), grid_.columns()));
    }
    const WantedCursor& cursor = grid_.cursor();
    if (cursorShown_ != cursor) host_.showCursor(cursor.row, cursor.column, cursor.shape);
    cursorShown_ = cursor;
    showInsertState(cursor.shape);
}

// The PC shows insert mode as its taller cursor; the page names it too.
void WebScreen::showInsertState(CursorShape shape) {
    if (shape.hidden() || shape == CursorShape{}) return;
    const bool insert = shape.firstLine < shape.lastLine;
    if (insertShown_ == insert) return;
    insertShown_ = insert;
    host_.showInsertState(insert);
}

}  // namespace velmorique
