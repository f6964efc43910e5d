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
    : host_(host),
      screen_(screen),
      request_(std::move(request)),
      attention_(attention),
      block_(outputBlock),
      sliceEnd_(host.now() + sliceMilliseconds) {
    if (screen_.columns() != request_.columns) screen_.setColumns(request_.columns);
    screen_.startOnFreshLine();
    attention_.raise(Attention::input);  // keys pressed before the start wait in the page's queue
}

WebPlatform::~WebPlatform() {
    stopPaste();  // a paste is typed into the program it was made for, not the next
    flushStandardOutput();
    screen_.flush();
    showPrinted();
}

std::optional<std::string> WebPlatform::endNote() const {
    if (!request_.standardInput || !inputEnded_) return std::nullopt;
    const std::string_view input = *request_.standardInput;
    const std::size_t lastCr = input.rfind('\r');
    if (lastCr == std::string_view::npos) {
        if (input.empty()) return std::nullopt;
        return "Its standard input has no CR: an entry ends only at a CR (or CR LF), as on a PC, so the "
               "lines ran together into one entry that never ended.";
    }
    const std::size_t rest = input.find_first_not_of('\n', lastCr + 1);
    if (rest == std::string_view::npos) return std::nullopt;
    return "The last line of its standard input has no CR, so it never ended an entry.";
}

void WebPlatform::shortDelay() {
    showPrinted();
    host_.sleep(shortDelayMilliseconds);
    pageQueueEmpty_ = false;
}

std::optional<int> WebPlatform::terminationSignal() {
    if (host_.stopWanted()) return stopSignal;
    return std::nullopt;
}

ReadResult WebPlatform::readStandardInput() {
    takeConsumedFromView();
    if (!request_.standardInput || inputPos_ >= request_.standardInput->size()) {
        inputEnded_ = true;
        return {ReadResult::Kind::endOfInput};
    }
    const auto byte = static_cast<uint8_t>((*request_.standardInput)[inputPos_++]);
    tookInput();
    return {ReadResult::Kind::byte, byte};
}

ReadAhead& WebPlatform::readAhead() {
    takeConsumedFromView();
    if (!request_.standardInput) return view_;
    const std::string_view input = *request_.standardInput;
    const std::size_t from = std::min(inputPos_, input.size());
    view_ = {input.data() + from, input.data() + input.size()};
    viewFrom_ = view_.next;
    return view_;
}

// The bytes the last view consumed, counted when the run next asks for input; the look at
// the clock that taking them brings comes then, before any more are taken.
void WebPlatform::takeConsumedFromView() {
    const auto consumed = static_cast<std::size_t>(view_.next - viewFrom_);
    view_ = {};
    viewFrom_ = nullptr;
    if (consumed == 0) return;
    inputPos_ += consumed;
    tookInput();
}

// Input is taken far faster than output is written when its entries are refused or
// erased, so it has its own look at the clock.
void WebPlatform::tookInput() {
    if (inputPos_ < nextLook_) return;
    nextLook_ = inputPos_ + inputBetweenLooks;
    if (!sliceOver()) return;
    if (!isConsole(1)) block_.handOver(*this);  // the page shows the output so far
    if (sliceOver()) yieldToPage();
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
    const PageText page = pageText(bytes, pageRoom_);
    host_.outputText(page.text, page.lines);
    if (sliceOver()) yieldToPage();
    return DeviceCondition::none;
}

DeviceCondition WebPlatform::writePrinter(uint8_t byte) {
    printed_.push_back(static_cast<char>(byte));  // the printer panel is always ready
    return DeviceCondition::none;
}

void WebPlatform::showPrinted() {
    if (printed_.empty()) return;
    host_.printText(pageText(printed_, pageRoom_).text);
    printed_.clear();
}

// The page draws what the run has shown so far and takes its events; the keys among them,
// a stop too, reach the program at its next check point.
void WebPlatform::yieldToPage() {
    screen_.draw();
    showPrinted();
    host_.yieldToPage();
    pageQueueEmpty_ = false;
    sliceEnd_ = host_.now() + sliceMilliseconds;
    attention_.raise(host_.stopWanted() ? Attention::signal | Attention::input : Attention::input);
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
    while (!keys_.full() && !pageQueueEmpty_)
        if (const auto event = host_.takeKey()) {
            deliver(*event);
        } else {
            pageQueueEmpty_ = true;
        }
    // Pasted text is typed as the program takes it: a key once the buffer is empty, so a
    // key pressed meanwhile (a break) finds room at once, and none while paused, where it
    // would end the pause. Typing it goes on without a wait, so it yields in slices too.
    while (!paused_ && !keys_.keyWaiting())
        if (const auto event = nextPastedKey()) {
            deliver(*event);
        } else {
            return;
        }
    // A pasted key takes microseconds: the clock is looked at every so many of them.
    if (++pastedSinceLook_ < pastedKeysBetweenLooks) return;
    pastedSinceLook_ = 0;
    if (sliceOver()) yieldToPage();
}

void WebPlatform::deliver(const BrowserKey& event) {
    const auto key = translator_.translate(event);
    if (!key) return;
    if (isBreakKey(*key)) stopPaste();  // a break ends what is being pasted
    keys_.deliver(*key);
}

// Each pasted character is a press and a release without a code, as text typed without a
// key comes from the page; a line break is Enter.
std::optional<BrowserKey> WebPlatform::nextPastedKey() {
    if (pastedRelease_) return std::exchange(pastedRelease_, std::nullopt);
    if (pastedAt_ >= pasted_.size()) {
        pasted_ = host_.takePastedText(pastePiece);
        pastedAt_ = 0;
        if (pasted_.empty()) return std::nullopt;
    }
    std::size_t length = 1;
    while (pastedAt_ + length < pasted_.size() && (static_cast<uint8_t>(pasted_[pastedAt_ + length]) & 0xC0) == 0x80)
        ++length;
    std::string key = pasted_[pastedAt_] == '\n' ? std::string("Enter") : pasted_.substr(pastedAt_, length);
    pastedAt_ += length;
    pastedRelease_ = BrowserKey{"", key, false, false, false, true};
    return BrowserKey{"", std::move(key), false, false, false, false};
}

void WebPlatform::stopPaste() {
    host_.stopPaste(std::string_view(pasted_).substr(std::min(pastedAt_, pasted_.size())));
    pasted_.clear();
    pastedAt_ = 0;
    pastedRelease_.reset();
}

void WebPlatform::waitForInput() {
    showPrinted();
    host_.waitForKey(!paused_);
    pageQueueEmpty_ = false;
    sliceEnd_ = host_.now() + sliceMilliseconds;
    attention_.raise(host_.stopWanted() ? Attention::signal : Attention::input);
}

void WebPlatform::showIndicators(bool paused, bool printerEcho) {
    paused_ = paused;
    host_.showIndicators(paused, printerEcho);
}

}  // namespace velmorique
