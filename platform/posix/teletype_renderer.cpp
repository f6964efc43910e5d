#include "platform/posix/teletype_renderer.h"

#include <algorithm>

#include "platform/shared/cp437.h"

namespace velmorique {

namespace {
constexpr int modelLimit = 255;
uint8_t modelSize(int terminalSize) { return static_cast<uint8_t>(std::clamp(terminalSize, 1, modelLimit)); }
}  // namespace

TeletypeRenderer::TeletypeRenderer(RendererOptions options, int terminalRows, int terminalColumns)
    : options_(options), grid_(modelSize(terminalRows), modelSize(terminalColumns)) {}

int TeletypeRenderer::setSize(int terminalRows, int terminalColumns) {
    grid_.resize(modelSize(terminalRows), modelSize(terminalColumns));
    row_ = std::min<int>(row_, grid_.rows());  // a taller screen keeps the line where it was
    column_ = std::min<int>(column_, grid_.columns() + 1);
    return 0;  // a teletype's paper is never cut
}

void TeletypeRenderer::print(uint8_t row, uint8_t fromColumn, uint8_t toColumn) {
    for (int c = fromColumn; c < toColumn && c <= grid_.columns(); ++c)
        cp437::appendGlyph(out_, grid_.at(row, static_cast<uint8_t>(c)).character, options_.utf8);
}

void TeletypeRenderer::moveTo(uint8_t row, uint8_t column) {
    if (!placed_) {  // the program's first bytes go where the terminal's cursor stands
        placed_ = true;
        row_ = row;
        column_ = column;
        return;
    }
    if (row != row_) {
        // Down by line ends; up is no way a teletype goes, so the row starts a fresh line.
        for (int r = row_; r < row; ++r) out_ += "\r\n";
        if (row < row_) out_ += "\r\n";
        row_ = row;
        column_ = 1;
    }
    if (column < column_) {
        out_.append(static_cast<std::size_t>(column_ - column), '\b');
    } else if (column > column_) {
        print(row, static_cast<uint8_t>(column_), column);
    }
    column_ = column;
}

void TeletypeRenderer::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                                  uint8_t attribute) {
    const std::size_t written = grid_.write(row, column, chars, count, attribute);
    if (written == 0) return;
    moveTo(row, column);
    print(row, column, static_cast<uint8_t>(std::min<std::size_t>(column + written, 255)));
    column_ = column + static_cast<int>(written);
}

void TeletypeRenderer::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    grid_.scrollUp(top, bottom, attribute);
    // The row the terminal's cursor is on moved up with the rest: the next row below is
    // reached by a line end, which scrolls the teletype's paper the same way.
    if (row_ >= top && row_ <= bottom) --row_;
}

std::string TeletypeRenderer::take() {
    if (placed_) moveTo(grid_.cursor().row, grid_.cursor().column);
    return takeAsBuilt();
}

std::string TeletypeRenderer::takeLast() {
    std::string bytes = take();
    if (placed_ && column_ != 1) bytes += "\r\n";
    return bytes;
}

}  // namespace velmorique
