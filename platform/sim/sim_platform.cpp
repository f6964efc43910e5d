/*
 * Runs the program against a screen held in memory, scripted keys and recording devices. Script
 * calls queue events, and each raises attention at once. The queue is drained strictly from its
 * front, by pumpInput for events whose pump count has come and by waitForInput for whatever is
 * next. Delivery puts a key into the BIOS buffer, or stores a signal or new size for the program
 * to pick up. Screen calls use rows and columns counted from 1, and reads and writes outside the
 * grid throw.
 */
#include "platform/sim/sim_platform.h"

#include <stdexcept>

#include "platform/scan_codes.h"
#include "platform/shared/pc_keys.h"

namespace velmorique {

namespace {

// The watch's keys as every back end delivers them.
void pressWatchKey(SimPlatform& sim, const pcKeys::Meaning& key, std::optional<int> atPump) {
    const PcKey pressed = pcKeys::pressOf(key);
    sim.press(pressed.press, pressed.bios, atPump);
}

}  // namespace

DeviceCondition SimDevice::write(uint8_t byte) {
    // With failAt 3, three bytes are stored and the fourth is refused. A refused byte isn't
    // stored, so the size stays at 3 and later writes fail too.
    if (failAt && bytes.size() >= *failAt) return failure;
    bytes.push_back(static_cast<char>(byte));
    return DeviceCondition::none;
}

DeviceCondition SimDevice::write(std::string_view some) {
    // Bytes ahead of the failing one stay recorded.
    for (const char byte : some)
        if (const DeviceCondition failed = write(static_cast<uint8_t>(byte)); failed != DeviceCondition::none)
            return failed;
    return DeviceCondition::none;
}

SimPlatform::SimPlatform() : outputBlock_(std::make_unique<OutputBlock>(1)) { grid_.setCursorShape(CursorShape{}); }

void SimPlatform::setDisplay(AdapterClass adapter, uint8_t mode, uint8_t rows, uint8_t columns, bool textMode,
                             bool monochrome) {
    adapter_ = adapter;
    mode_ = mode;
    textMode_ = textMode;
    monochrome_ = monochrome;
    grid_.resize(rows, columns);
    // The resize keeps old contents that fit, so the grid has to be cleared separately.
    grid_.clear();
}

// Takes ints so that a column computed past 255 arrives unwrapped: 250 + 10 - 1 is 259, which a
// uint8_t would turn into 3.
void SimPlatform::checkInside(int row, int column) const {
    if (!grid_.contains(row, column))
        throw std::out_of_range("cell outside the screen: " + std::to_string(row) + "," + std::to_string(column));
}

Cell SimPlatform::cell(uint8_t row, uint8_t column) const {
    checkInside(row, column);
    return grid_.at(row, column);
}

std::string SimPlatform::rowText(uint8_t row) const {
    std::string text;
    for (int c = 1; c <= columns(); ++c) text.push_back(static_cast<char>(cell(row, c).character));
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> SimPlatform::screenText() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= this->rows(); ++r) rows.push_back(rowText(r));
    return rows;
}

void SimPlatform::press(KeyPress p, std::optional<BiosKey> bios, std::optional<int> atPump) {
    Event e;
    e.key = {p, bios};
    e.atPump = atPump;
    enqueue(e);
}

void SimPlatform::enqueue(const Event& e) {
    script_.push_back(e);
    // Raised even for an event due at a later pump, because only calls of pumpInput advance the
    // count it waits for.
    attention_.raise(Attention::input);
}

void SimPlatform::type(std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        // Control bytes count as typed with Ctrl held, except the four that have keys of their
        // own: byte 3 gets ctrl, a carriage return doesn't.
        const bool ctrl = ascii::isControl(c) && c != ascii::carriageReturn && c != ascii::backspace &&
                          c != ascii::tab && c != ascii::escape;
        press(KeyPress{.makeCode = scanCodeOf(c), .ctrl = ctrl}, BiosKey{c, scanCodeOf(c)});
    }
}

void SimPlatform::typeAhead(std::string_view text) {
    for (const char ch : text)
        typedAhead_.push_back(BiosKey{static_cast<uint8_t>(ch), scanCodeOf(static_cast<uint8_t>(ch))});
}

void SimPlatform::key(uint8_t character, uint8_t scanCode) {
    press(KeyPress{.makeCode = scanCode}, BiosKey{character, scanCode});
}

void SimPlatform::ctrlBreak(std::optional<int> atPump) { pressWatchKey(*this, pcKeys::ctrlBreak, atPump); }

void SimPlatform::ctrlNumLock(std::optional<int> atPump) { pressWatchKey(*this, pcKeys::pause, atPump); }

void SimPlatform::ctrlPrintScreen(std::optional<int> atPump) { pressWatchKey(*this, pcKeys::printerEcho, atPump); }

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
            attention_.raise(Attention::signal);
            return;
        case Event::Kind::resize:
            grid_.resize(e.size.rows, e.size.columns);  // a terminal keeps what fits of its old contents
            resize_ = e.size;
            attention_.raise(Attention::input);
            return;
        case Event::Kind::key: buffer_.deliver(e.key); return;
    }
}

void SimPlatform::pumpInput() {
    ++pumps_;
    // Only the front is looked at, so order holds: with events for pumps 2 and 1 queued in that
    // order, both arrive at pump 2. An event without a pump count holds back everything behind it
    // until a wait delivers it.
    while (!script_.empty() && script_.front().atPump && *script_.front().atPump <= pumps_) {
        const Event e = script_.front();
        script_.pop_front();
        deliver(e);
    }
    // Keeps the pump count moving while events remain.
    if (!script_.empty()) attention_.raise(Attention::input);
}

void SimPlatform::waitForInput() {
    ++waits_;
    if (cursorShape() != hiddenCursor) shapesShownWhileWaiting.push_back(cursorShape());
    if (script_.empty()) throw SimInputExhausted{};
    // A wait takes the front event even if its pump count hasn't been reached.
    const Event e = script_.front();
    script_.pop_front();
    deliver(e);
}

// readKey takes from the buffer alone, so keys typed ahead become readable only through this call.
bool SimPlatform::keyWaiting() {
    // Keys typed before the start fill the buffer as it makes room, as the PC's keyboard
    // hands them on.
    while (!typedAhead_.empty() && !buffer_.full()) {
        const BiosKey key = typedAhead_.front();
        typedAhead_.pop_front();
        buffer_.deliver({KeyPress{.makeCode = key.scanCode}, key});
    }
    return buffer_.keyWaiting();
}

// Events still in the script are kept, since their keys haven't been pressed yet.
void SimPlatform::discardTypeahead() {
    buffer_.clear();
    typedAhead_.clear();
}

void SimPlatform::setKeyWatch(KeyWatch* watch) {
    watch_ = watch;
    buffer_.setWatch(watch);
}

// Hands a size out once; of two resizes in between, only the later is seen.
std::optional<ScreenSize> SimPlatform::takeResize() {
    auto size = resize_;
    resize_.reset();
    return size;
}

ReadResult SimPlatform::readStandardInput() {
    // Counts what was consumed through the last view, or those bytes would be read twice: a view
    // from offset 10 advanced by 4 makes the position 14.
    takeConsumedFromView();
    // Tested before the end of input, so a failure set exactly at the input's length is still
    // reported.
    if (inputFailAt && inputPos_ >= *inputFailAt) return {ReadResult::Kind::failure, 0, inputFailure};
    if (inputPos_ >= input.size()) return {ReadResult::Kind::endOfInput};
    return {ReadResult::Kind::byte, static_cast<uint8_t>(input[inputPos_++])};
}

ReadAhead& SimPlatform::readAhead() {
    takeConsumedFromView();
    if (!inputBuffered) return view_;
    // The view stops before the failing byte, leaving readStandardInput to report the failure.
    // With 10 bytes, failure at 6 and position 2, it holds bytes 2 to 5.
    const std::size_t end = inputFailAt ? std::min(*inputFailAt, input.size()) : input.size();
    // Keeps the start from passing the end when the input has become shorter than the position.
    const std::size_t from = std::min(inputPos_, end);
    view_ = {input.data() + from, input.data() + end};
    viewFrom_ = view_.next;
    return view_;
}

DeviceCondition SimPlatform::writeOutputDevice(std::string_view bytes) {
    if (!outputIsConsole) return outputBlock_->write(bytes, output);
    for (const char byte : bytes) {
        // The beep counts even if writing its byte then fails.
        if (byte == '\a') ++beeps_;
        if (const DeviceCondition failed = output.write(static_cast<uint8_t>(byte)); failed != DeviceCondition::none)
            return failed;
    }
    return DeviceCondition::none;
}

DisplayState SimPlatform::displayState() {
    return {.mode = mode_,
            .textMode = textMode_,
            .page = page_,
            .cursorShape = cursorShape(),
            .adapter = adapter_,
            .monochromeDisplay = monochrome_};
}

void SimPlatform::setVideoMode(uint8_t mode) {
    mode_ = mode;
    textMode_ = mode == 1 || mode == 3 || mode == 7;
    // Other modes keep the grid's size, but are still cleared with the cursor home.
    if (textMode_) grid_.resize(25, mode == 1 ? 40 : 80);
    grid_.clear();
    grid_.placeCursor(1, 1);
}

void SimPlatform::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) {
    // Must precede the checks: a count of 0 at column 1 would put the last cell at column 0 and
    // throw.
    if (count == 0) return;
    checkInside(row, column);
    // A run can't wrap to the next row. On 80 columns, 3 characters from column 79 end at 81 and
    // throw before anything is written.
    checkInside(row, column + static_cast<int>(count) - 1);
    grid_.write(row, column, chars, count, attribute);
}

void SimPlatform::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    checkInside(top, 1);
    checkInside(bottom, 1);
    grid_.scrollUp(top, bottom, attribute);
}

}  // namespace velmorique
