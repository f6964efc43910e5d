#include "platform/posix/posix_platform.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/shared/cp437.h"

namespace velmorique {

PosixPlatform::PosixPlatform(PosixOptions options, Attention& attention, OutputBlock& outputBlock)
    : attention_(attention),
      block_(outputBlock),
      arguments_(std::move(options.arguments)),
      utf8_(options.utf8),
      stdinIsTty_(isatty(0) == 1),
      stdoutIsTty_(isatty(1) == 1),
      signals_(attention),
      terminal_(stdinIsTty_, stdoutIsTty_, signals_),
      screen_(RendererOptions{options.utf8, options.colour}, terminal_.hasScreen() ? this : nullptr),
      keys_(options.utf8),
      output_(signals_),
      input_(stdinIsTty_, signals_),
      printer_(std::move(options.printerPath), signals_) {
    if (terminal_.inUse()) {
        const int resetFd = terminal_.quietScreenFd() >= 0 ? terminal_.quietScreenFd() : terminal_.screenFd();
        signals_.watchTerminal(resetFd, terminal_.keyboardFd(), terminal_.found());
    }
    keys_.attach(terminal_.keyboardFd());
    // Keys typed before the start are for whoever reads them: the watch does not drain
    // them away when the program itself never reads a key.
    watchOnlyKeyboard_ = !stdinIsTty_ && keys_.present() && !keys_.bytesWaiting();
    if (keys_.present()) attention_.raise(Attention::input);
}

void PosixPlatform::giveBack() {
    if (givenBack_) return;
    givenBack_ = true;
    if (!stdoutIsTty_) flushStandardOutput();
    screen_.giveBack(true);  // what is left to draw and the terminal's last bytes, in one write
    terminal_.leaveRawMode();
    input_.giveBackUnconsumed();
    reportFailure();
}

int PosixPlatform::finish(int programStatus) {
    giveBack();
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

void PosixPlatform::noteHangUp() {
    const bool gone = keys_.hungUp() || terminal_.hungUp();
    if (!gone || termination_) return;
    termination_ = SIGHUP;  // the terminal is gone, as SIGHUP says
    attention_.raise(Attention::signal);
}

std::optional<int> PosixPlatform::terminationSignal() {
    takeSignals();
    noteHangUp();
    return termination_;
}

void PosixPlatform::shortDelay() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

void PosixPlatform::fetchKeys() {
    if (!keys_.present()) return;
    if (watchOnlyKeyboard_)
        keys_.fetchForWatch();
    else
        keys_.fetchKey();
    noteHangUp();
}

void PosixPlatform::pumpInput() {
    breakDelivered_ = false;  // this check point services it
    takeSignals();
    // Only a keyboard that the watch alone reads is drained between steps; the program's
    // own keys are read when it asks for one.
    if (watchOnlyKeyboard_) fetchKeys();
    // A keyboard the watch alone reads may send keys at any moment; a taken signal waits for its service.
    if (watchOnlyKeyboard_ || termination_) attention_.raise(Attention::input);
}

void PosixPlatform::waitForInput() {
    // A full key buffer leaves the terminal's bytes where they are until there is room.
    const bool keys = keys_.present() && !keys_.full() && !keys_.hungUp();
    pollfd fds[2] = {{signals_.wakeFd(), POLLIN, 0}, {keys_.fd(), POLLIN, 0}};
    poll(fds, keys ? 2 : 1, keys_.escapeWaitMs());
    takeSignals();
    if (keys) fetchKeys();
    attention_.raise(Attention::input);
}

bool PosixPlatform::keyWaiting() {
    takeSignals();
    noteHangUp();
    // A signal is taken between keys, so a flood of them cannot keep the program from it.
    if (termination_ || breakDelivered_) return false;
    if (!keys_.keyWaiting()) fetchKeys();
    return keys_.keyWaiting();
}

ReadResult PosixPlatform::readStandardInput() {
    // A read that may wait: what was written goes out first, and an output that failed
    // says so now, not after the rest of the input.
    if (!input_.seekable()) {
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
    if (!result.failed() || !failureReport_.empty()) return result.condition;
    // A write that a signal cut short has no reason of its own: the signal says why.
    const bool unconfiguredPrinter = result.error == 0 && result.condition == DeviceCondition::characterDeviceNotReady;
    if (result.error == 0 && !unconfiguredPrinter) return result.condition;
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
    noteHangUp();
}

}  // namespace velmorique
