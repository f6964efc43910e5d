#include "platform/posix/terminal_screen.h"

#include <algorithm>

#include "platform/posix/teletype_renderer.h"
#include "platform/posix/terminal_renderer.h"

namespace velmorique {

namespace {
// A console operation that writes more than this (a long batch shown on the screen) goes
// out in writes of about this size, so nothing grows without bound.
constexpr std::size_t longestWrite = 16 * 1024;
}  // namespace

TerminalScreen::TerminalScreen(RendererOptions options, ScreenLink* link) : link_(link) {
    if (!link_) return;
    const int rows = link_->terminalRows(), columns = link_->terminalColumns();
    if (options.teletype)
        renderer_ = std::make_unique<TeletypeRenderer>(options, rows, columns);
    else
        renderer_ = std::make_unique<TerminalRenderer>(options, rows, columns);
    teletype_ = options.teletype;
    renderer_->start();
}

CursorPosition TerminalScreen::cursorAtStart() {
    if (cursorAtStart_) return *cursorAtStart_;
    const ScreenSize model = size();
    cursorAtStart_ = CursorPosition{model.rows, 1};       // no answer: column 1 of the last row
    if (!present() || teletype_) return *cursorAtStart_;  // a teletype cannot be asked
    used_ = true;
    // The question goes behind what is built already, with the cursor where the terminal has it.
    if (const auto report = link_->askCursorPosition(renderer_->takeAsBuilt())) {
        const int row = std::clamp(report->row - renderer_->rowOffset(), 1, static_cast<int>(model.rows));
        const int column = std::clamp(report->column, 1, static_cast<int>(model.columns));
        cursorAtStart_ = CursorPosition{static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
    }
    return *cursorAtStart_;
}

void TerminalScreen::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                                uint8_t attribute) {
    if (!present()) return;
    used_ = true;
    renderer_->writeCells(row, column, chars, count, attribute);
    flushIfLong();
}

void TerminalScreen::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    if (!present()) return;
    used_ = true;
    renderer_->scrollUp(top, bottom, attribute);
    flushIfLong();
}

void TerminalScreen::placeCursor(uint8_t row, uint8_t column) {
    if (!present()) return;
    used_ = true;
    renderer_->placeCursor(row, column);
}

void TerminalScreen::setCursorShape(CursorShape shape) {
    if (!present()) return;
    used_ = true;
    renderer_->setCursorShape(shape);
}

std::optional<ScreenSize> TerminalScreen::takeResize() {
    if (!resizePending_) return std::nullopt;
    resizePending_ = false;
    renderer_->setSize(link_->terminalRows(), link_->terminalColumns());
    renderer_->redraw();
    return renderer_->size();
}

void TerminalScreen::flush() {
    if (present() && used_) link_->draw(renderer_->take());
}

void TerminalScreen::flushIfLong() {
    if (renderer_->pending() >= longestWrite) flush();
}

void TerminalScreen::raw(std::string_view bytes) {
    if (!present()) return;
    used_ = true;
    renderer_->raw(bytes);
    flushIfLong();
}

void TerminalScreen::readKeys() {
    if (!present() || teletype_) return;  // a teletype is sent no mode
    used_ = true;                         // what it sets is given back at the end
    renderer_->readKeys();
}

void TerminalScreen::giveBack(bool last) {
    if (!present() || !used_) return;
    renderer_->finish();
    link_->draw(last ? renderer_->takeLast() : renderer_->take());
}

void TerminalScreen::takeBack() {
    if (!present() || !used_) return;
    renderer_->start();
    renderer_->repaint();
    flush();
}

}  // namespace velmorique
