#include "platform/posix/terminal_renderer.h"

#include <algorithm>
#include <array>

#include "platform/posix/terminal_reset.h"
#include "platform/screen.h"
#include "platform/shared/cp437.h"

namespace velmorique {

namespace {
// PC colour order to ANSI order.
constexpr std::array<int, 8> ansiColour{0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

constexpr int modelLimit = 255;

uint8_t modelSize(int terminalSize) { return static_cast<uint8_t>(std::clamp(terminalSize, 1, modelLimit)); }

// The terminal's shape sequence for a shown cursor: its own shape (the one found at start),
// a block (insert) or an underline (overwrite).
int shapeCode(CursorShape shape) {
    if (shape == CursorShape{}) return 0;
    return shape.firstLine < shape.lastLine ? 2 : 4;
}
}  // namespace

TerminalRenderer::TerminalRenderer(RendererOptions options, int terminalRows, int terminalColumns)
    : options_(options),
      reset_(std::string(terminalReset) + options.keypadOff),
      grid_(modelSize(terminalRows), modelSize(terminalColumns)),
      rowOffset_(std::max(terminalRows - grid_.rows(), 0)) {}

std::string TerminalRenderer::sgr(uint8_t attribute, bool colour) {
    std::string s = "\x1b[0";
    if (colour) {
        const int foreground = Attribute{attribute}.foreground();
        const int background = Attribute{attribute}.background();
        s += ';';
        appendNumber(s, (foreground >= 8 ? 90 : 30) + ansiColour[foreground & 7]);
        s += ';';
        appendNumber(s, 40 + ansiColour[background]);
    }
    if (Attribute{attribute}.blinks()) s += ";5";
    s += 'm';
    return s;
}

void TerminalRenderer::start() {
    out_ += "\x1b[?7l";
    givenBack_ = false;
    drawn_.reset();  // what the terminal showed meanwhile is drawn again
    if (readingKeys_) out_ += options_.keypadOn;
}

void TerminalRenderer::readKeys() {
    if (readingKeys_) return;
    readingKeys_ = true;
    out_ += options_.keypadOn;
}

int TerminalRenderer::setSize(int terminalRows, int terminalColumns) {
    const uint8_t rows = modelSize(terminalRows);
    const int cut = rowsToCut(rows);
    grid_.cutTopRows(static_cast<uint8_t>(cut));
    grid_.resize(rows, modelSize(terminalColumns));
    rowOffset_ = std::max(terminalRows - grid_.rows(), 0);
    regionSet_ = false;
    termRow_ = 0;
    drawn_.reset();
    // A region set for the old size goes; the reset homes the cursor, so it is sent only
    // where there is one (before the first bytes the cursor stands where the shell left it).
    if (regionInEffect_) {
        out_ += "\x1b[r";
        regionInEffect_ = false;
    }
    return cut;
}

// A terminal that loses rows cuts them from the top, keeping its cursor's row in view. The
// model cuts as many as keep the cursor's row, and what the program wrote below it (the rest
// of an entry), above the new last row, which is the label line's.
int TerminalRenderer::rowsToCut(uint8_t rows) const {
    const int cursorRow = grid_.cursor().row;
    int lowest = cursorRow;
    for (int r = cursorRow + 1; r < grid_.rows(); ++r)
        if (rowHasText(static_cast<uint8_t>(r))) lowest = r;
    const int lastKept = std::max(rows - 1, 1);
    return std::clamp(lowest - lastKept, 0, cursorRow - 1);
}

void TerminalRenderer::moveTo(uint8_t row, uint8_t column) {
    if (termRow_ == row && termColumn_ == column) return;
    out_ += "\x1b[";
    appendNumber(out_, row + rowOffset_);
    out_ += ';';
    appendNumber(out_, column);
    out_ += 'H';
    termRow_ = row;
    termColumn_ = column;
}

void TerminalRenderer::useAttribute(uint8_t attribute) {
    if (attribute_ == attribute) return;
    out_ += sgr(attribute, options_.colour);
    attribute_ = attribute;
}

void TerminalRenderer::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                                  uint8_t attribute) {
    const std::size_t written = grid_.write(row, column, chars, count, attribute);
    if (written > 0) drawCells(row, column, grid_.row(row) + (column - 1), written);
}

// Cells of one row, each in its own attribute.
void TerminalRenderer::drawCells(uint8_t row, uint8_t column, const Cell* cells, std::size_t count) {
    moveTo(row, column);
    for (std::size_t i = 0; i < count; ++i) {
        useAttribute(cells[i].attribute);
        cp437::appendGlyph(out_, cells[i].character, options_.utf8);
    }
    if (drawn_ && drawn_->row == row && drawn_->column >= column && drawn_->column < column + count) drawn_.reset();
    advancePast(column, count);
}

void TerminalRenderer::advancePast(uint8_t column, std::size_t count) {
    // With autowrap off the terminal's cursor stays in the last column.
    termColumn_ = std::min<int>(column + static_cast<int>(count), grid_.columns());
    if (column + count > grid_.columns()) termRow_ = 0;
}

void TerminalRenderer::drawCursorCell() {
    const WantedCursor& cursor = grid_.cursor();
    const bool shown = !givenBack_ && !cursor.shape.hidden();
    const bool block = shapeCode(cursor.shape) == 2;
    if (shown && drawn_ && drawn_->row == cursor.row && drawn_->column == cursor.column && drawn_->block == block)
        return;
    undrawCursorCell();
    if (!shown) return;
    const bool written = grid_.written(cursor.row, cursor.column);
    const Cell& cell = grid_.at(cursor.row, cursor.column);
    std::string attribute = sgr(written ? cell.attribute : 0x07, options_.colour);
    attribute.insert(attribute.size() - 1, block ? ";7" : ";4");
    moveTo(cursor.row, cursor.column);
    out_ += attribute;
    cp437::appendGlyph(out_, written ? cell.character : ' ', options_.utf8);
    attribute_ = -1;
    advancePast(cursor.column, 1);
    drawn_ = DrawnCursor{cursor.row, cursor.column, block};
}

void TerminalRenderer::undrawCursorCell() {
    if (!drawn_) return;
    const DrawnCursor cell = *drawn_;
    drawn_.reset();
    if (grid_.written(cell.row, cell.column))
        return drawCells(cell.row, cell.column, grid_.row(cell.row) + (cell.column - 1), 1);
    moveTo(cell.row, cell.column);
    out_ += "\x1b[0m ";  // a cell the program never wrote: a blank in the terminal's own colours
    attribute_ = -1;
    advancePast(cell.column, 1);
}

void TerminalRenderer::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    undrawCursorCell();  // plain before it moves with the rows
    const uint8_t rows = grid_.rows();
    bottom = std::min(bottom, rows);
    if (top < bottom) {
        if (!regionSet_ || top != 1 || bottom != rows - 1) {
            out_ += "\x1b[";
            appendNumber(out_, top + rowOffset_);
            out_ += ';';
            appendNumber(out_, bottom + rowOffset_);
            out_ += 'r';
            regionSet_ = top == 1 && bottom == rows - 1;
            regionInEffect_ = true;
            termRow_ = 0;
        }
        moveTo(bottom, 1);
        out_ += '\n';
        termRow_ = 0;
    }
    grid_.scrollUp(top, bottom, attribute);
    drawCells(bottom, 1, grid_.row(bottom), grid_.columns());
}

void TerminalRenderer::showCursorAsWanted() {
    const CursorShape shape = grid_.cursor().shape;
    // A drawn cursor stands alone: the terminal's own would cover or cancel it.
    if (shape.hidden() || options_.drawnCursor) {
        if (cursorVisible_) out_ += "\x1b[?25l";
        cursorVisible_ = false;
        return;
    }
    const int code = shapeCode(shape);
    if (code != shapeCode_) {
        out_ += "\x1b[";
        appendNumber(out_, code);
        out_ += " q";
        shapeCode_ = code;
    }
    if (!cursorVisible_) out_ += "\x1b[?25h";
    cursorVisible_ = true;
}

void TerminalRenderer::finish() {
    undrawCursorCell();
    out_ += terminalReset;
    if (readingKeys_) out_ += options_.keypadOff;
    givenBack_ = true;
    termRow_ = 0;
    attribute_ = -1;
    regionSet_ = false;
    regionInEffect_ = false;
    cursorVisible_ = true;
    shapeCode_ = 0;
}

void TerminalRenderer::drawWrittenCells(uint8_t row) {
    for (int c = 1; c <= grid_.columns(); ++c) {
        if (!grid_.written(row, static_cast<uint8_t>(c))) continue;
        int end = c;
        while (end < grid_.columns() && grid_.written(row, static_cast<uint8_t>(end + 1))) ++end;
        drawCells(row, static_cast<uint8_t>(c), grid_.row(row) + (c - 1), static_cast<std::size_t>(end - c + 1));
        c = end;
    }
}

bool TerminalRenderer::rowWritten(uint8_t row) const {
    for (int c = 1; c <= grid_.columns(); ++c)
        if (grid_.written(row, static_cast<uint8_t>(c))) return true;
    return false;
}

void TerminalRenderer::redraw() {
    // A terminal reflows or crops its rows on a resize, each its own way, and other programs
    // write in them while this one is stopped: every row the program owns is drawn as the
    // model holds it, and one it never wrote is erased in the terminal's own colours.
    drawn_.reset();  // a cursor drawn into its cell goes with the erased row
    for (int r = 1; r <= grid_.rows(); ++r) {
        const auto row = static_cast<uint8_t>(r);
        moveTo(row, 1);
        if (rowWritten(row)) {
            useAttribute(0x07);
        } else if (attribute_ != -1) {
            out_ += "\x1b[0m";
            attribute_ = -1;
        }
        out_ += "\x1b[2K";
        drawWrittenCells(row);
    }
    // The visibility and the shape as unknown, so that the next bytes send them again.
    cursorVisible_ = grid_.cursor().shape.hidden();
    shapeCode_ = -1;
}

bool TerminalRenderer::rowHasText(uint8_t row) const {
    for (int c = 1; c <= grid_.columns(); ++c) {
        const auto column = static_cast<uint8_t>(c);
        const uint8_t character = grid_.at(row, column).character;
        if (grid_.written(row, column) && character != ' ' && character != 0) return true;
    }
    return false;
}

std::string TerminalRenderer::takeLast() {
    std::string bytes = take();
    const WantedCursor& cursor = grid_.cursor();
    if (cursor.column != 1 || rowHasText(cursor.row)) bytes += "\r\n";
    return bytes;
}

std::string TerminalRenderer::take() {
    if (options_.drawnCursor) drawCursorCell();
    const WantedCursor& cursor = grid_.cursor();
    moveTo(cursor.row, cursor.column);
    if (!givenBack_) showCursorAsWanted();
    return takeAsBuilt();
}

}  // namespace velmorique
