#include "platform/web/web_platform.h"

#include <algorithm>
#include <utility>

#include "platform/web/page_text.h"

namespace velmorique {

namespace {
constexpr std::size_t outputBlockSize = 4096;
constexpr int shortDelayMilliseconds = 50;
constexpr uint8_t bell = 0x07;
constexpr int stopSignal = 15;  // a stop from the page ends the run in order, as SIGTERM does a terminal's
}  // namespace

WebPlatform::WebPlatform(WebHost& host, WebScreen& screen, RunRequest request)
    : host_(host), screen_(screen), request_(std::move(request)) {
    if (screen_.columns() != request_.columns) screen_.setColumns(request_.columns);
    if (request_.standardInput) {
        outputBlock_.resize(outputBlockSize);
        useOutputBlock(outputBlock_.data(), outputBlock_.size());
    }
    attention().raise(Attention::input);  // keys pressed before the start wait in the page's queue
}

WebPlatform::~WebPlatform() {
    flushStandardOutput();
    flushScreen();
}

void WebPlatform::shortDelay() {
    flushScreen();
    host_.sleep(shortDelayMilliseconds);
}

std::optional<int> WebPlatform::terminationSignal() {
    if (host_.stopWanted()) return stopSignal;
    return std::nullopt;
}

ReadResult WebPlatform::readStandardInput() {
    if (!request_.standardInput || inputPos_ >= request_.standardInput->size()) return {ReadResult::Kind::endOfInput};
    return {ReadResult::Kind::byte, static_cast<uint8_t>((*request_.standardInput)[inputPos_++])};
}

std::string_view WebPlatform::bufferedStandardInput() {
    if (!request_.standardInput) return {};
    const std::string_view input = *request_.standardInput;
    return input.substr(std::min(inputPos_, input.size()));
}

DeviceCondition WebPlatform::writeStandardOutput(uint8_t byte) {
    if (isConsole(1)) {
        // The console writes its cells itself; through the system's output it sends only the beep.
        if (byte == bell) host_.beep();
        return DeviceCondition::none;
    }
    return appendToOutputBlock(byte);
}

DeviceCondition WebPlatform::flushStandardOutput() {
    if (isConsole(1)) {
        flushScreen();
        return DeviceCondition::none;
    }
    OutputBlock& block = standardOutputBlock();
    if (block.used != block.begin)
        host_.outputText(pageText(std::string_view(block.begin, static_cast<std::size_t>(block.used - block.begin))));
    block.used = block.begin;
    return DeviceCondition::none;
}

DeviceCondition WebPlatform::writePrinter(uint8_t byte) {
    printed_.push_back(static_cast<char>(byte));  // the printer panel is always ready
    return DeviceCondition::none;
}

void WebPlatform::showPrinted() {
    if (printed_.empty()) return;
    host_.printText(pageText(printed_));
    printed_.clear();
}

VideoState WebPlatform::videoState() {
    VideoState v;
    v.mode = screen_.columns() == 40 ? 1 : 3;
    v.columns = screen_.columns();
    v.rows = WebScreen::rows;
    v.cursorRow = screen_.cursorRow();
    v.cursorColumn = screen_.cursorColumn();
    v.cursorShape = screen_.cursorShape();
    v.adapter = AdapterClass::vga;
    return v;
}

void WebPlatform::setVideoMode(uint8_t mode) { screen_.setColumns(mode <= 1 ? 40 : 80); }

void WebPlatform::flushScreen() {
    screen_.draw();
    showPrinted();
}

bool WebPlatform::keyWaiting() {
    if (keyBuffer_.empty()) pumpInput();
    return !keyBuffer_.empty();
}

BiosKey WebPlatform::readKey() {
    const BiosKey key = keyBuffer_.front();
    keyBuffer_.pop_front();
    return key;
}

void WebPlatform::setInsertState(bool on) {
    if (insertShown_ == on) return;
    insertShown_ = on;
    host_.showInsertState(on);
}

void WebPlatform::discardTypeahead() {
    // Keys the page has queued were pressed already: on a PC they would be in the buffer
    // by now, and the watch would have seen them.
    pumpInput();
    keyBuffer_.clear();
}

void WebPlatform::deliver(const PcKey& key) {
    if (watch_ && watch_->onKeyPress(key.press)) return;
    if (key.bios) keyBuffer_.push_back(*key.bios);
}

void WebPlatform::pumpInput() {
    while (const auto event = host_.takeKey())
        if (const auto key = translator_.translate(*event)) deliver(*key);
}

void WebPlatform::waitForInput() {
    flushScreen();
    host_.waitForKey();
    attention().raise(host_.stopWanted() ? Attention::signal : Attention::input);
}

}  // namespace velmorique
