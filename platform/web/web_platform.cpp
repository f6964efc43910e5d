#include "platform/web/web_platform.h"

#include <algorithm>
#include <utility>

#include "platform/web/page_text.h"

namespace velmorique {

namespace {
constexpr int shortDelayMilliseconds = 50;
constexpr char bell = 0x07;
constexpr int stopSignal = 15;  // a stop from the page ends the run in order, as SIGTERM does a terminal's
}  // namespace

WebPlatform::WebPlatform(WebHost& host, WebScreen& screen, RunRequest request, Attention& attention,
                         OutputBlock& outputBlock)
    : host_(host), screen_(screen), request_(std::move(request)), attention_(attention), block_(outputBlock) {
    if (screen_.columns() != request_.columns) screen_.setColumns(request_.columns);
    attention_.raise(Attention::input);  // keys pressed before the start wait in the page's queue
}

WebPlatform::~WebPlatform() {
    flushStandardOutput();
    screen_.flush();
    showPrinted();
}

void WebPlatform::shortDelay() {
    showPrinted();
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

DeviceCondition WebPlatform::writeOutputDevice(std::string_view bytes) {
    if (!isConsole(1)) return block_.write(bytes, *this);
    // The console writes its cells itself; through the system's output it sends only the beep.
    for (const char byte : bytes)
        if (byte == bell) host_.beep();
    return DeviceCondition::none;
}

DeviceCondition WebPlatform::flushStandardOutput() {
    if (isConsole(1)) {
        screen_.flush();
        return DeviceCondition::none;
    }
    return block_.handOver(*this);
}

DeviceCondition WebPlatform::write(std::string_view bytes) {
    host_.outputText(pageText(bytes));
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

bool WebPlatform::keyWaiting() {
    if (!keys_.keyWaiting()) pumpInput();
    return keys_.keyWaiting();
}

void WebPlatform::discardTypeahead() {
    // Keys the page has queued were pressed already: on a PC they would be in the buffer
    // by now, and the watch would have seen them.
    pumpInput();
    keys_.clear();
}

void WebPlatform::pumpInput() {
    // What does not fit the key buffer stays in the page's queue until there is room.
    while (!keys_.full())
        if (const auto event = host_.takeKey()) {
            if (const auto key = translator_.translate(*event)) keys_.deliver(*key);
        } else {
            return;
        }
}

void WebPlatform::waitForInput() {
    showPrinted();
    host_.waitForKey();
    attention_.raise(host_.stopWanted() ? Attention::signal : Attention::input);
}

}  // namespace velmorique
