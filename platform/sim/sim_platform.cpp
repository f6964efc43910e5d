#include "platform/sim/sim_platform.h"

#include "platform/shared/scan_codes.h"

#include <algorithm>
#include <stdexcept>

namespace velmorique {

DeviceCondition SimDevice::write(uint8_t byte) {
    if (failAt && bytes.size() >= *failAt) return failure;
    bytes.push_back(static_cast<char>(byte));
    return DeviceCondition::none;
}

SimPlatform::SimPlatform() {
    resizeGrid(25, 80);
    setOutputBlockSize(1);
}

void SimPlatform::setOutputBlockSize(std::size_t size) {
    outputBlock_.assign(size, 0);
    useOutputBlock(outputBlock_.data(), size);
}

void SimPlatform::setDisplay(AdapterClass adapter, uint8_t mode, uint8_t rows, uint8_t columns, bool textMode,
                             bool monochrome) {
    adapter_ = adapter;
    mode_ = mode;
    textMode_ = textMode;
    monochrome_ = monochrome;
    resizeGrid(rows, columns);
}

void SimPlatform::setCursor(uint8_t row, uint8_t column) {
    cursorRow_ = row;
    cursorColumn_ = column;
}

void SimPlatform::resizeGrid(uint8_t rows, uint8_t columns) {
    rows_ = rows;
    columns_ = columns;
    cells_.assign(static_cast<std::size_t>(rows) * columns, Cell{});
}

Cell& SimPlatform::at(uint8_t row, uint8_t column) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        throw std::out_of_range("cell outside the screen: " + std::to_string(row) + "," + std::to_string(column));
    return cells_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)];
}

Cell SimPlatform::cell(uint8_t row, uint8_t column) const { return const_cast<SimPlatform*>(this)->at(row, column); }

std::string SimPlatform::rowText(uint8_t row) const {
    std::string text;
    for (int c = 1; c <= columns_; ++c) text.push_back(static_cast<char>(cell(row, c).character));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> SimPlatform::screenText() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= rows_; ++r) rows.push_back(rowText(r));
    return rows;
}

void SimPlatform::press(KeyPress p, std::optional<BiosKey> bios, std::optional<int> atPump) {
    Event e;
    e.press = p;
    e.bios = bios;
    e.atPump = atPump;
    enqueue(e);
}

void SimPlatform::enqueue(const Event& e) {
    script_.push_back(e);
    attention().raise(Attention::input);
}

void SimPlatform::type(std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        press(KeyPress{.makeCode = scanCodeOf(c), .ctrl = c < 0x20 && c != '\r' && c != 8 && c != 9 && c != 0x1B},
              BiosKey{c, scanCodeOf(c)});
    }
}

void SimPlatform::typeAhead(std::string_view text) {
    for (const char ch : text)
        buffer_.push_back(BiosKey{static_cast<uint8_t>(ch), scanCodeOf(static_cast<uint8_t>(ch))});
}

void SimPlatform::key(uint8_t character, uint8_t scanCode) {
    press(KeyPress{.makeCode = scanCode}, BiosKey{character, scanCode});
}

void SimPlatform::ctrlBreak(std::optional<int> atPump) {
    press(KeyPress{.makeCode = makeCode::scrollLock, .ctrl = true}, BiosKey{0, 0}, atPump);
}

void SimPlatform::ctrlNumLock(std::optional<int> atPump) {
    press(KeyPress{.makeCode = makeCode::numLock, .ctrl = true}, std::nullopt, atPump);
}

void SimPlatform::ctrlPrintScreen(std::optional<int> atPump) {
    press(KeyPress{.makeCode = makeCode::printScreen, .ctrl = true}, BiosKey{0, 0x72}, atPump);
}

void SimPlatform::terminate(int signal, std::optional<int> atPump) {
    Event e;
    e.kind = Event::Kind::terminate;
    e.signal = signal;
    e.atPump = atPump;
    enqueue(e);
}

void SimPlatform::resize(uint8_t rows, uint8_t columns, std::optional<int> atPump) {
    Event e;
    e.kind = Event::Kind::resize;
    e.size = {rows, columns};
    e.atPump = atPump;
    enqueue(e);
}

void SimPlatform::deliver(const Event& e) {
    switch (e.kind) {
        case Event::Kind::terminate:
            termination_ = e.signal;
            attention().raise(Attention::signal);
            return;
        case Event::Kind::resize: {
            // A terminal keeps what fits of its old contents.
            std::vector<Cell> old = cells_;
            const uint8_t oldRows = rows_, oldColumns = columns_;
            resizeGrid(e.size.rows, e.size.columns);
            for (int r = 1; r <= std::min(oldRows, rows_); ++r)
                for (int c = 1; c <= std::min(oldColumns, columns_); ++c)
                    at(r, c) = old[static_cast<std::size_t>(r - 1) * oldColumns + (c - 1)];
            resize_ = e.size;
            attention().raise(Attention::input);
            return;
        }
        case Event::Kind::key:
            if (watch_ && watch_->onKeyPress(e.press)) return;
            if (e.bios) buffer_.push_back(*e.bios);
            return;
    }
}

void SimPlatform::pumpInput() {
    ++pumps_;
    while (!script_.empty() && script_.front().atPump && *script_.front().atPump <= pumps_) {
        const Event e = script_.front();
        script_.pop_front();
        deliver(e);
    }
    if (!script_.empty()) attention().raise(Attention::input);
}

void SimPlatform::waitForInput() {
    ++waits_;
    if (cursorShape_ != CursorShape{0x20, 0}) shapesShownWhileWaiting.push_back(cursorShape_);
    if (script_.empty()) throw SimInputExhausted{};
    const Event e = script_.front();
    script_.pop_front();
    deliver(e);
}

bool SimPlatform::keyWaiting() { return !buffer_.empty(); }

BiosKey SimPlatform::readKey() {
    const BiosKey k = buffer_.front();
    buffer_.pop_front();
    return k;
}

std::optional<ScreenSize> SimPlatform::takeResize() {
    auto size = resize_;
    resize_.reset();
    return size;
}

ReadResult SimPlatform::readStandardInput() {
    if (inputFailAt && inputPos_ >= *inputFailAt) return {ReadResult::Kind::failure, 0, inputFailure};
    if (inputPos_ >= input.size()) return {ReadResult::Kind::endOfInput};
    return {ReadResult::Kind::byte, static_cast<uint8_t>(input[inputPos_++])};
}

std::string_view SimPlatform::bufferedStandardInput() {
    if (!inputBuffered) return {};
    const std::size_t end = inputFailAt ? std::min(*inputFailAt, input.size()) : input.size();
    return std::string_view(input).substr(std::min(inputPos_, end), end - std::min(inputPos_, end));
}

DeviceCondition SimPlatform::writeStandardOutput(uint8_t byte) {
    if (outputIsConsole) {
        if (byte == 7) ++beeps_;
        return output.write(byte);
    }
    return appendToOutputBlock(byte);
}

DeviceCondition SimPlatform::flushStandardOutput() {
    OutputBlock& block = standardOutputBlock();
    for (const char* p = block.begin; p < block.used && outputFailure_ == DeviceCondition::none; ++p)
        outputFailure_ = output.write(static_cast<uint8_t>(*p));
    block.used = block.begin;
    return outputFailure_;
}

VideoState SimPlatform::videoState() {
    VideoState v;
    v.mode = mode_;
    v.textMode = textMode_;
    v.columns = columns_;
    v.rows = rows_;
    v.page = page_;
    v.cursorRow = cursorRow_;
    v.cursorColumn = cursorColumn_;
    v.cursorShape = cursorShape_;
    v.adapter = adapter_;
    v.monochromeDisplay = monochrome_;
    return v;
}

void SimPlatform::setVideoMode(uint8_t mode) {
    mode_ = mode;
    textMode_ = mode == 1 || mode == 3 || mode == 7;
    if (textMode_)
        resizeGrid(25, mode == 1 ? 40 : 80);
    else
        cells_.assign(cells_.size(), Cell{});
    cursorRow_ = cursorColumn_ = 1;
}

void SimPlatform::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) {
    for (std::size_t i = 0; i < count; ++i) at(row, static_cast<uint8_t>(column + i)) = Cell{chars[i], attribute};
}

void SimPlatform::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    for (int r = top; r < bottom; ++r)
        for (int c = 1; c <= columns_; ++c) at(r, c) = at(static_cast<uint8_t>(r + 1), c);
    for (int c = 1; c <= columns_; ++c) at(bottom, c) = Cell{' ', attribute};
}

void SimPlatform::placeCursor(uint8_t row, uint8_t column) {
    cursorRow_ = std::clamp<uint8_t>(row, 1, rows_);
    cursorColumn_ = std::clamp<uint8_t>(column, 1, columns_);
}

}  // namespace velmorique
