/*
 * Turns bytes into cells and cursor moves on the screen, keeping the logical cursor in the shared
 * console state and copying it to the hardware cursor once a public write is done. A column one
 * past the right edge means a wrap is pending: the next glyph takes the new row first, and that
 * may scroll the viewport. Glyph output hides the hardware cursor, which stays hidden until
 * showCursor gives it a shape again.
 */
#include "console/screen_writer.h"

#include <algorithm>
#include <vector>

namespace velmorique {

namespace {

constexpr uint8_t lineFeed = 10;
constexpr uint8_t verticalTab = 11;
constexpr uint8_t carriageReturn = 13;
constexpr uint8_t cursorRight = 28;
constexpr uint8_t cursorLeft = 29;
constexpr uint8_t cursorUp = 30;
constexpr uint8_t cursorDown = 31;

}  // namespace

// Accepts the same bytes that write handles apart from glyphs, so the two sets must change
// together.
bool ScreenWriter::movesCursor(uint8_t c) {
    return c == lineFeed || c == verticalTab || c == carriageReturn || (c >= cursorRight && c <= cursorDown);
}

void ScreenWriter::write(uint8_t c) {
    switch (c) {
        case lineFeed:
        // Either byte alone starts a new row, so CR LF sent through here advances two rows.
        case carriageReturn: newRow(); break;
        case verticalTab: toViewTop(); break;
        case cursorRight: cursorRightOne(); break;
        case cursorLeft: cursorLeftOne(); break;
        case cursorUp:
            if (mayMoveUp()) --state_.position.cursorRow;
            break;
        case cursorDown:
            if (mayMoveDown()) ++state_.position.cursorRow;
            break;
        default: writeGlyph(c); break;
    }
    storeCursor();
}

// Does not look for cursor-moving bytes; they would go out as cells. With 80 columns and the
// cursor at 78, five glyphs split into three (column becomes 81, wrap pending), then two on the
// next row, ending at column 3.
void ScreenWriter::writeGlyphs(std::string_view glyphs) {
    OutputPosition& at = state_.position;
    while (!glyphs.empty()) {
        if (pendingWrap()) newRow();
        const std::size_t room = state_.screen.screenColumns + 1u - at.cursorColumn;
        const std::size_t run = std::min(room, glyphs.size());
        hideForOutput();
        screen_.writeCells(at.cursorRow, at.cursorColumn, reinterpret_cast<const uint8_t*>(glyphs.data()), run,
                           state_.colours.attribute);
        at.cursorColumn = static_cast<uint8_t>(at.cursorColumn + run);
        glyphs.remove_prefix(run);
    }
    storeCursor();
}

void ScreenWriter::writeTeletype(uint8_t c) {
    if (c == carriageReturn) {
        // Unlike in write, CR keeps the row, so CR LF advances just one.
        state_.position.cursorColumn = 1;
    } else if (c == lineFeed) {
        newRow();
    } else {
        writeGlyph(c);
    }
    storeCursor();
}

void ScreenWriter::writeGlyph(uint8_t c) {
    hideForOutput();
    if (pendingWrap()) newRow();
    screen_.writeCells(state_.position.cursorRow, state_.position.cursorColumn, &c, 1, state_.colours.attribute);
    // May leave the column one past the edge, so a glyph in the bottom row's last column does not
    // scroll until another follows.
    ++state_.position.cursorColumn;
}

// False when the cursor is outside the viewport, so cursor bytes cannot carry it in or out by
// rows.
bool ScreenWriter::mayMoveUp() const {
    return state_.screen.viewTop < state_.position.cursorRow && state_.position.cursorRow <= state_.screen.viewBottom;
}

bool ScreenWriter::mayMoveDown() const {
    return state_.screen.viewTop <= state_.position.cursorRow && state_.position.cursorRow < state_.screen.viewBottom;
}

void ScreenWriter::toViewTop() {
    state_.position.cursorRow = state_.screen.viewTop;
    state_.position.cursorColumn = 1;
}

// From the last column (or the pending wrap) to the next row's first, where the cursor may move down.
void ScreenWriter::cursorRightOne() {
    OutputPosition& at = state_.position;
    if (at.cursorColumn < state_.screen.screenColumns) {
        ++at.cursorColumn;
    } else if (mayMoveDown()) {
        ++at.cursorRow;
        at.cursorColumn = 1;
    }
}

// From the first column to the last of the row above, where the cursor may move up.
void ScreenWriter::cursorLeftOne() {
    OutputPosition& at = state_.position;
    if (at.cursorColumn > 1) {
        at.cursorColumn = std::min<uint8_t>(at.cursorColumn - 1, state_.screen.screenColumns);
    } else if (mayMoveUp()) {
        --at.cursorRow;
        at.cursorColumn = state_.screen.screenColumns;
    }
}

void ScreenWriter::newRow() {
    OutputPosition& at = state_.position;
    at.cursorColumn = 1;
    // A cursor below the viewport also scrolls it and is brought back to its bottom row.
    if (at.cursorRow >= state_.screen.viewBottom) {
        scrollViewport();
        at.cursorRow = state_.screen.viewBottom;
    } else {
        ++at.cursorRow;
    }
}

void ScreenWriter::blankRow(uint8_t row, uint8_t fromColumn) {
    // Beyond one past the edge, the unsigned count below would wrap to a huge size. From column 11
    // of 80 it gives 70 blanks.
    if (fromColumn > state_.screen.screenColumns) return;
    const std::vector<uint8_t> blanks(state_.screen.screenColumns - fromColumn + 1u, ' ');
    screen_.writeCells(row, fromColumn, blanks.data(), blanks.size(), state_.colours.attribute);
}

void ScreenWriter::clearViewport() {
    for (int row = state_.screen.viewTop; row <= state_.screen.viewBottom; ++row)
        blankRow(static_cast<uint8_t>(row), 1);
}

void ScreenWriter::writeLastRow(std::string_view text) {
    const uint8_t row = state_.screen.screenRows;
    const std::size_t shown = std::min<std::size_t>(text.size(), state_.screen.screenColumns);
    if (shown > 0)
        screen_.writeCells(row, 1, reinterpret_cast<const uint8_t*>(text.data()), shown, state_.colours.attribute);
    // Text filling the row passes a column past the edge, and blankRow then writes nothing.
    blankRow(row, static_cast<uint8_t>(shown + 1));
    storeCursor();
}

void ScreenWriter::stepLeft() {
    OutputPosition& at = state_.position;
    if (at.cursorColumn == 1) {
        at.cursorColumn = state_.screen.screenColumns;
        // Tests only the screen's first row, so this step can cross the viewport's top, unlike
        // cursorLeftOne.
        if (at.cursorRow > 1) --at.cursorRow;
    } else {
        at.cursorColumn = std::min<uint8_t>(at.cursorColumn - 1, state_.screen.screenColumns);
    }
    storeCursor();
}

void ScreenWriter::showCursor(CursorShape shape) {
    hiddenForOutput_ = false;
    storeCursor();
    screen_.setCursorShape(shape);
}

void ScreenWriter::hideCursor() {
    // Clearing the flag first forces the shape call even if output has already hidden the cursor.
    hiddenForOutput_ = false;
    hideForOutput();
}

void ScreenWriter::hideForOutput() {
    // Spares a shape call for every glyph after the first.
    if (hiddenForOutput_) return;
    hiddenForOutput_ = true;
    screen_.setCursorShape(hiddenCursor);
}

}  // namespace velmorique
