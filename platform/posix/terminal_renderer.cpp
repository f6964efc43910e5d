#include "platform/posix/terminal_renderer.h"

#include <algorithm>
#include <array>

#include "platform/posix/terminal_reset.h"
#include "platform/shared/cp437.h"

namespace velmorique {

namespace {
// PC colour order to ANSI order.
constexpr std::array<int, 8> ansiColour{0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

constexpr int modelLimit = 255;

uint8_t modelRows(int terminalRows) { return static_cast<uint8_t>(std::clamp(terminalRows, 1, modelLimit)); }
uint8_t modelColumns(int terminalColumns) { return static_cast<uint8_t>(std::clamp(terminalColumns, 1, modelLimit)); }
}  // namespace

TerminalRenderer::TerminalRenderer(RendererOptions options, int terminalRows, int terminalColumns)
    : options_(options),
      rows_(modelRows(terminalRows)),
      columns_(modelColumns(terminalColumns)),
      rowOffset_(std::max(terminalRows - rows_, 0)),
      cells_(static_cast<std::size_t>(rows_) * columns_, untouched) {}

std::string TerminalRenderer::sgr(uint8_t attribute, bool colour) {
    std::string s = "\x1b[0";
    if (colour) {
        const int foreground = attribute & 15;
        const int background = (attribute >> 4) & 7;
        s += ';';
        appendNumber(s, (foreground >= 8 ? 90 : 30) + ansiColour[foreground & 7]);
        s += ';';
        appendNumber(s, 40 + ansiColour[background]);
    }
    if (attribute & 0x80) s += ";5";
    s += 'm';
    return s;
}

void TerminalRenderer::start() { out_ += "\x1b[?7l"; }

void TerminalRenderer::setSize(int terminalRows, int terminalColumns) {
    const uint8_t rows = modelRows(terminalRows);
    const uint8_t columns = modelColumns(terminalColumns);
    rowOffset_ = std::max(terminalRows - rows, 0);
    std::vector<uint16_t> kept(static_cast<std::size_t>(rows) * columns, untouched);
    for (int r = 1; r <= std::min(rows, rows_); ++r)
        for (int c = 1; c <= std::min(columns, columns_); ++c)
            kept[static_cast<std::size_t>(r - 1) * columns + (c - 1)] = cells_[cellIndex(r, c)];
    cells_.swap(kept);
    rows_ = rows;
    columns_ = columns;
    regionSet_ = false;
    termRow_ = 0;
    out_ += "\x1b[r";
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
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
    count = std::min<std::size_t>(count, columns_ - column + 1u);
    for (std::size_t i = 0; i < count; ++i)
        cells_[cellIndex(row, column) + i] = static_cast<uint16_t>(chars[i] | attribute << 8);
    drawCells(row, column, chars, count, attribute);
}

void TerminalRenderer::drawCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                                 uint8_t attribute) {
    moveTo(row, column);
    useAttribute(attribute);
    for (std::size_t i = 0; i < count; ++i) cp437::appendGlyph(out_, chars[i], options_.utf8);
    // With autowrap off the terminal's cursor stays in the last column.
    termColumn_ = std::min<int>(column + static_cast<int>(count), columns_);
    if (column + count > columns_) termRow_ = 0;
}

void TerminalRenderer::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    bottom = std::min(bottom, rows_);
    if (top < bottom) {
        if (!regionSet_ || top != 1 || bottom != rows_ - 1) {
            out_ += "\x1b[";
            appendNumber(out_, top + rowOffset_);
            out_ += ';';
            appendNumber(out_, bottom + rowOffset_);
            out_ += 'r';
            regionSet_ = top == 1 && bottom == rows_ - 1;
            termRow_ = 0;
        }
        moveTo(bottom, 1);
        out_ += '\n';
        termRow_ = 0;
        std::copy(cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(top + 1, 1)),
                  cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(bottom, 1) + columns_),
                  cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(top, 1)));
    }
    const std::string blanks(columns_, ' ');
    writeCells(bottom, 1, reinterpret_cast<const uint8_t*>(blanks.data()), blanks.size(), attribute);
}

void TerminalRenderer::placeCursor(uint8_t row, uint8_t column) {
    wantRow_ = std::clamp<uint8_t>(row, 1, rows_);
    wantColumn_ = std::clamp<uint8_t>(column, 1, columns_);
}

void TerminalRenderer::setCursorShape(CursorShape shape) {
    wantShape_ = shape;
    if (shape.hidden()) {
        if (cursorVisible_) out_ += "\x1b[?25l";
        cursorVisible_ = false;
        return;
    }
    // The terminal's own shape stands for the shape found at start.
    const int code = shape == CursorShape{} ? 0 : shape.firstLine < shape.lastLine ? 2 : 4;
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
    out_ += terminalReset;
    termRow_ = 0;
    attribute_ = -1;
    regionSet_ = false;
    cursorVisible_ = true;
    shapeCode_ = 0;
}

void TerminalRenderer::repaint() {
    for (int r = 1; r <= rows_; ++r) {
        for (int c = 1; c <= columns_;) {
            const uint16_t cell = cells_[cellIndex(r, c)];
            if (cell == untouched) {
                ++c;
                continue;
            }
            const auto ch = static_cast<uint8_t>(cell & 0xFF);
            drawCells(static_cast<uint8_t>(r), static_cast<uint8_t>(c), &ch, 1, static_cast<uint8_t>(cell >> 8));
            ++c;
        }
    }
    const CursorShape shape = wantShape_;
    cursorVisible_ = shape.hidden();  // so that the visibility is sent again
    shapeCode_ = -1;
    setCursorShape(shape);
}

bool TerminalRenderer::rowHasText(uint8_t row) const {
    for (int c = 1; c <= columns_; ++c) {
        const uint16_t cell = cells_[cellIndex(row, c)];
        const auto character = static_cast<uint8_t>(cell & 0xFF);
        if (cell != untouched && character != ' ' && character != 0) return true;
    }
    return false;
}

std::string TerminalRenderer::takeLast() {
    std::string bytes = take();
    if (wantColumn_ != 1 || rowHasText(wantRow_)) bytes += "\r\n";
    return bytes;
}

std::string TerminalRenderer::take() {
    if (!out_.empty() || termRow_ != wantRow_ || termColumn_ != wantColumn_) moveTo(wantRow_, wantColumn_);
    std::string bytes;
    bytes.swap(out_);
    return bytes;
}

}  // namespace velmorique
