#include "platform/posix/posix_platform.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/shared/cp437.h"

namespace velmorique {

namespace {

std::optional<Terminfo> terminfoFor(const PosixOptions& options, bool keysRead) {
    if (!keysRead || options.teletype) return std::nullopt;
    return findTerminfo(options.terminalType, terminfoDirectories(options.terminfoPlaces));
}

// A mode string without the padding ($<5>) that only a delay-needing terminal asks for.
std::string withoutPadding(std::string bytes) {
    for (std::size_t at; (at = bytes.find("$<")) != std::string::npos;) {
        const std::size_t end = bytes.find('>', at);
        bytes.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return bytes;
}

RendererOptions rendererOptions(const PosixOptions& options, const std::optional<Terminfo>& terminfo,
                                const Terminal& terminal) {
    RendererOptions r{options.utf8, options.colour, options.teletype, {}, {}, options.terminalType.starts_with("rxvt")};
    if (terminfo && terminal.screenIsKeyboard()) {
        r.keypadOn = withoutPadding(terminfo->string("smkx"));
        r.keypadOff = withoutPadding(terminfo->string("rmkx"));
    }
    return r;
}

}  // namespace

PosixPlatform::PosixPlatform(PosixOptions options, Attention& attention, OutputBlock& outputBlock)
    : attention_(attention),
      block_(outputBlock),
      arguments_(std::move(options.arguments)),
      utf8_(options.utf8),
      stdinIsTty_(isatty(0) == 1),
      stdoutIsTty_(isatty(1) == 1),
      terminfo_(terminfoFor(options, stdinIsTty_)),
      signals_(attention),
      terminal_(stdinIsTty_, stdoutIsTty_, options.sizeWhereNoneIsReported, signals_),
      screen_(rendererOptions(options, terminfo_, terminal_), terminal_.hasScreen() ? this : nullptr),
      keys_(options.utf8),
      output_(signals_),
      input_(stdinIsTty_, signals_),
      printer_(std::move(options.printerPath), signals_) {
    if (terminal_.inUse()) {
        const int resetFd = terminal_.quietScreenFd() >= 0 ? terminal_.quietScreenFd() : terminal_.screenFd();
        signals_.watchTerminal(resetFd, screen_.resetBytes(), terminal_.keyboardFd(), terminal_.ownSettings(),
                               terminal_.found());
    }
    keys_.attach(terminal_.keyboardFd());
    learnKeys();
    if (keys_.present()) attention_.raise(Attention::input);
}

// The terminal's own key strings, and its interrupt character where it raises the signal.
void PosixPlatform::learnKeys() {
    if (terminfo_)
        for (const auto& [capability, bytes] : terminfo_->strings()) keys_.decoder().learn(capability, bytes);
    const termios& own = terminal_.ownSettings();
    if ((own.c_lflag & ISIG) != 0 && own.c_cc[VINTR] != _POSIX_VDISABLE)
        keys_.decoder().setInterruptCharacter(own.c_cc[VINTR]);
}

void PosixPlatform::giveBack() noexcept {
    if (givenBack_) return;
    givenBack_ = true;
    // Each step stands on its own: where memory has run out one may fail, and the terminal
    // is still given back.
    try {
        if (!stdoutIsTty_) flushStandardOutput();
    } catch (...) {}
    try {
        screen_.giveBack(true);  // what is left to draw and the terminal's last bytes, in one write
    } catch (...) {
        terminal_.write(screen_.resetBytes());
    }
    try {
        terminal_.takeLateAnswer(keys_);
    } catch (...) {}
    terminal_.leaveRawMode();
    input_.giveBackUnconsumed();
    reportFailure();
}

int PosixPlatform::finish(int programStatus) {
    giveBack();
    if (terminalFailed_) return 255;
    const std::optional<int> signal = termination_ ? termination_ : signals_.termination();
    if (!signal) return programStatus;
    signals_.restore();
    return endBySignal(*signal);
}

Bytes PosixPlatform::commandTail() {
    std::string joined;
    for (const std::string& argument : arguments_) {
        if (!joined.empty()) joined.push_back(' ');
        joined += argument;
    }
    return utf8_ ? cp437::fromUtf8(joined) : joined;
}

void PosixPlatform::takeSignals() {
    if (!signals_.takeArrival()) return;  // the common case costs no system call
    while (signals_.takeInterrupt()) {
        keys_.deliverBreak();
        breakDelivered_ = true;
    }
    if (!termination_) termination_ = signals_.termination();
    if (!terminal_.inUse()) return;
    if (signals_.takeWindowChange()) screen_.noteWindowChange();
    if (signals_.takeStopRequest()) suspend();
    if (signals_.takeContinue()) {  // after a stop from outside
        terminal_.enterRawMode();
        screen_.takeBack();
    }
}

void PosixPlatform::suspend() {
    screen_.giveBack(false);
    terminal_.leaveRawMode();
    kill(getpid(), SIGSTOP);  // never discarded, unlike a self-raised SIGTSTP
    signals_.takeContinue();  // the continue that ended this stop
    terminal_.enterRawMode();
    screen_.takeBack();
}

void PosixPlatform::checkTerminal() {
    if (termination_) return;
    if (keys_.hungUp() || terminal_.hungUp()) {
        termination_ = SIGHUP;  // the terminal is gone, as SIGHUP says
        attention_.raise(Attention::signal);
        return;
    }
    const int writeError = terminal_.failedWith();
    const int readError = keys_.failedWith();
    if (writeError == 0 && readError == 0) return;
    const std::string_view device =
        writeError != 0 ? (stdoutIsTty_ ? "standard output" : "the terminal") : "standard input";
    noteFailure(device, {DeviceCondition::other, writeError != 0 ? writeError : readError});
    terminalFailed_ = true;
    termination_ = SIGTERM;  // the run ends at once; its status is the device failure's
    attention_.raise(Attention::signal);
}

std::optional<int> PosixPlatform::terminationSignal() {
    takeSignals();
    checkTerminal();
    return termination_;
}

void PosixPlatform::shortDelay() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

void PosixPlatform::fetchKeys() {
    if (!keys_.present()) return;
    if (terminal_.screenIsKeyboard()) screen_.readKeys();
    keys_.fetch();
    if (keys_.held()) attention_.raise(Attention::input);  // the check point the held key awaits
    checkTerminal();
}

void PosixPlatform::pumpInput() {
    breakDelivered_ = false;  // this check point services it
    keys_.checkpointTaken();
    takeSignals();
    // Keys are read when the program asks for one, never between steps; a taken signal
    // waits for its service.
    if (termination_) attention_.raise(Attention::input);
}

void PosixPlatform::waitForInput() {
    if (keys_.held()) {  // no wait before the check point that a swallowed key awaits
        attention_.raise(Attention::input);
        return;
    }
    // A full key buffer leaves the terminal's bytes where they are until there is room.
    const bool keys = keys_.present() && !keys_.full() && !keys_.hungUp() && keys_.failedWith() == 0;
    pollfd fds[2] = {{signals_.wakeFd(), POLLIN, 0}, {keys_.fd(), POLLIN, 0}};
    poll(fds, keys ? 2 : 1, keys_.decodeWaitMs());
    takeSignals();
    keys_.noteWoken();
    if (keys) fetchKeys();
    attention_.raise(Attention::input);
}

bool PosixPlatform::keyWaiting() {
    takeSignals();
    checkTerminal();
    // A signal is taken between keys, so a flood of them cannot keep the program from it.
    if (termination_ || breakDelivered_) return false;
    // Nor is a key read past one that made a request of the watch (Ctrl+P, Ctrl+S) before
    // its check point: keys typed faster than the program takes them would be handled
    // first, and the echo must begin with the key after Ctrl+P.
    if (!keys_.keyWaiting() && !attention_.has(Attention::request)) fetchKeys();
    return keys_.keyWaiting();
}

ReadResult PosixPlatform::readStandardInput() {
    // A read that may wait: what was written goes out first, and an output that failed
    // says so now, not after the rest of the input.
    if (!input_.seekable() && !input_.readable()) {
        screen_.flush();
        const DeviceCondition flushed = flushStandardOutput();
        if (flushed != DeviceCondition::none) return {ReadResult::Kind::failure, 0, flushed};
    }
    const ReadResult got = input_.read();
    if (got.kind == ReadResult::Kind::failure) noteFailure("standard input", {got.condition, input_.failedWith()});
    return got;
}

DeviceCondition PosixPlatform::writeOutputDevice(std::string_view bytes) {
    if (!stdoutIsTty_) return noteFailure("standard output", {block_.write(bytes, output_), output_.failedWith()});
    screen_.raw(bytes);
    return DeviceCondition::none;
}

DeviceCondition PosixPlatform::flushStandardOutput() {
    if (stdoutIsTty_) return DeviceCondition::none;  // the console's bytes are the screen's
    return noteFailure("standard output", {block_.handOver(output_), output_.failedWith()});
}

DeviceCondition PosixPlatform::writePrinter(uint8_t byte) { return noteFailure(printer_.name(), printer_.write(byte)); }

DeviceCondition PosixPlatform::noteFailure(std::string_view device, const IoResult& result) {
    if (!result.failed() || reported_) return result.condition;
    // A write that a signal cut short has no reason of its own: the signal says why.
    const bool unconfiguredPrinter = result.error == 0 && result.condition == DeviceCondition::characterDeviceNotReady;
    if (result.error == 0 && !unconfiguredPrinter) return result.condition;
    reported_ = true;
    if (result.error == EPIPE) return result.condition;  // the reader went away, as filters take it
    const std::string reason = result.error != 0 ? std::strerror(result.error) : "VELMORIQUE_PRINTER names no printer";
    failureReport_ = "velmorique: " + std::string(device) + ": " + reason + "\n";
    return result.condition;
}

void PosixPlatform::reportFailure() const {
    if (!failureReport_.empty()) [[maybe_unused]]
        auto ignored = write(2, failureReport_.data(), failureReport_.size());
}

void PosixPlatform::draw(std::string_view bytes) {
    terminal_.write(bytes);
    checkTerminal();
}

}  // namespace velmorique
