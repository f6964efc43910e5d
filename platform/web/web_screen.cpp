/*
 * Keeps the screen as a grid of cells and hands the host only what changed since the last draw.
 * Writes, scrolls and cursor moves alter the grid at once, and draw later sends the changed rows
 * and the cursor. Alongside, line_ follows the row that output is on, so that a line is spoken
 * when output moves below it, when it scrolls off, or when flush finds it waiting. Speech reads
 * its text from the grid, so a line has to be finished before its cells are moved or overwritten.
 */
#include "platform/web/web_screen.h"

#include "platform/screen.h"
#include "platform/shared/cp437.h"

namespace velmorique {

namespace {
constexpr uint8_t blankAttribute = 0x07;
}

// A new run starts only where the attribute differs from the run before: attributes 07 07 1F 07
// give three runs, the first of two glyphs. A count of 0 gives no runs.
std::vector<RowSegment> rowSegments(const Cell* cells, std::size_t count) {
    std::vector<RowSegment> segments;
    for (std::size_t i = 0; i < count; ++i) {
        if (segments.empty() || segments.back().attribute != cells[i].attribute)
            segments.push_back({cells[i].attribute, {}});
        cp437::appendGlyph(segments.back().text, cells[i].character, true);
    }
    return segments;
}

std::string rowText(const Cell* cells, std::size_t count) {
    while (count > 0 && cells[count - 1].character == ' ') --count;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) cp437::appendGlyph(text, cells[i].character, true);
    return text;
}

// Unlike rowText, this stops at a blank with a coloured background, since its colour is visible.
std::size_t shownWidth(const Cell* cells, std::size_t count) {
    while (count > 0 && cells[count - 1].character == ' ' && Attribute{cells[count - 1].attribute}.background() == 0)
        --count;
    return count;
}

WebScreen::WebScreen(WebHost& host, uint8_t columns) : host_(host), grid_(rows, columns) {
    grid_.setCursorShape(CursorShape{});
}

void WebScreen::setColumns(uint8_t columns) {
    grid_.resize(rows, columns);
    grid_.clear();
    grid_.placeCursor(1, 1);
    layoutChanged_ = true;
    // The unfinished line went with the cleared cells, so it is dropped unspoken; a new Line
    // starts on row 1, where the cursor now is.
    line_ = Line{};
}

void WebScreen::startOnFreshLine() {
    const WantedCursor& cursor = grid_.cursor();
    if (cursor.column == 1) return;
    if (cursor.row < lastLineRow) return placeCursor(static_cast<uint8_t>(cursor.row + 1), 1);
    // No line is left below: rows 1 to 24 move up and the label line on row 25 stays.
    scrollUp(1, lastLineRow, blankAttribute);
    placeCursor(lastLineRow, 1);
}

void WebScreen::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) {
    outputAt(row);
    // After outputAt the rows differ only for the label line, so its text is never marked for
    // speech.
    if (row == line_.row) line_.changed = true;
    grid_.write(row, column, chars, count, attribute);
}

void WebScreen::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    // The top row's cells are about to be lost, so its line is spoken now.
    if (top == line_.row) finishLine();
    // The scrollback takes a row without the blanks that show nothing: a paste scrolls off
    // thousands of rows, mostly short.
    if (top == 1) host_.scrollOff(rowSegments(grid_.row(1), shownWidth(grid_.row(1), grid_.columns())));
    // The unfinished line moves with its cells: from row 24 it goes to 23, and placing the cursor
    // on row 24 then finishes it.
    if (line_.row > top && line_.row <= bottom) --line_.row;
    grid_.scrollUp(top, bottom, attribute);
}

void WebScreen::placeCursor(uint8_t row, uint8_t column) {
    outputAt(row);
    grid_.placeCursor(row, column);
}

// The label line is no output; a move up (the editor stepping back over a wrapped entry)
// keeps the line unfinished.
void WebScreen::outputAt(uint8_t row) {
    if (row > lastLineRow || row == line_.row) return;
    if (row > line_.row) finishLine();
    line_.row = row;
}

void WebScreen::finishLine() {
    if (line_.changed) speak(line_.row);
    line_.changed = false;
    line_.spokenAtAWait = false;
}

void WebScreen::speak(uint8_t row) {
    const std::string text = rowText(grid_.row(row), grid_.columns());
    if (!text.empty()) host_.speakLine(text);
}

void WebScreen::flush() {
    draw();
    // A line is spoken at a wait only once, so typing echoed after a prompt is not read out at
    // every flush. Such changes still set changed, and the whole line is spoken when it is
    // finished.
    if (line_.changed && !line_.spokenAtAWait) {
        speak(line_.row);
        line_.changed = false;
        line_.spokenAtAWait = true;
    }
}

void WebScreen::draw() {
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
    // A hidden cursor or the default shape tells nothing about insert mode, so the state last
    // shown stands.
    if (shape.hidden() || shape == CursorShape{}) return;
    const bool insert = shape.firstLine < shape.lastLine;
    if (insertShown_ == insert) return;
    insertShown_ = insert;
    host_.showInsertState(insert);
}

}  // namespace velmorique
