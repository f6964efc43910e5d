#include "platform/posix/posix_platform.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/shared/cp437.h"

namespace velmorique {

PosixPlatform::PosixPlatform(PosixOptions options)
    : arguments_(std::move(options.arguments)),
      utf8_(options.utf8),
      stdinIsTty_(isatty(0) == 1),
      stdoutIsTty_(isatty(1) == 1),
      signals_(attention()),
      terminal_(stdinIsTty_, stdoutIsTty_, RendererOptions{options.utf8, options.colour}, signals_),
      keyboard_(options.utf8),
      output_(signals_),
      input_(stdinIsTty_, signals_),
      printer_(std::move(options.printerPath), signals_) {
    if (terminal_.inUse()) {
        const int resetFd = terminal_.quietScreenFd() >= 0 ? terminal_.quietScreenFd() : terminal_.screenFd();
        signals_.watchTerminal(resetFd, terminal_.keyboardFd(), terminal_.found());
    }
    keyboard_.attach(terminal_.keyboardFd());
    // Keys typed before the start are for whoever reads them: the watch does not drain
    // them away when the program itself never reads a key.
    watchOnlyKeyboard_ = !stdinIsTty_ && keyboard_.present() && !keyboard_.bytesWaiting();
    if (keyboard_.present()) attention().raise(Attention::input);
    if (!stdoutIsTty_) useOutputBlock(output_.storage(), output_.capacity());
}

void PosixPlatform::giveBack() {
    if (givenBack_) return;
    givenBack_ = true;
    flushStandardOutput();
    if (terminal_.inUse()) terminal_.finish(true);  // the terminal's last bytes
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
        keyboard_.deliverBreak();
        breakDelivered_ = true;
    }
    if (!termination_) termination_ = signals_.termination();
    if (!terminal_.inUse()) return;
    if (signals_.takeWindowChange() && terminal_.hasScreen()) {
        terminal_.noteWindowChange();
        resized_ = true;
    }
    if (signals_.takeStopRequest()) suspend();
    if (signals_.takeContinue()) terminal_.takeBack();  // after a stop from outside
}

void PosixPlatform::suspend() {
    terminal_.suspend();
    signals_.takeContinue();  // the continue that ended this stop
    terminal_.takeBack();
    flushScreen();
}

void PosixPlatform::noteHangUp() {
    const bool gone = keyboard_.hungUp() || terminal_.hungUp();
    if (!gone || termination_) return;
    termination_ = SIGHUP;  // the terminal is gone, as SIGHUP says
    attention().raise(Attention::signal);
}

std::optional<int> PosixPlatform::terminationSignal() {
    takeSignals();
    noteHangUp();
    return termination_;
}

void PosixPlatform::shortDelay() {
    flushScreen();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void PosixPlatform::fetchKeys() {
    if (!keyboard_.present()) return;
    if (watchOnlyKeyboard_)
        keyboard_.fetchForWatch();
    else
        keyboard_.fetchKey();
    noteHangUp();
}

void PosixPlatform::pumpInput() {
    breakDelivered_ = false;  // this check point services it
    takeSignals();
    // Only a keyboard that the watch alone reads is drained between steps; the program's
    // own keys are read when it asks for one.
    if (watchOnlyKeyboard_) fetchKeys();
    // A terminal may send keys at any moment; a taken signal or resize waits for its service.
    if (keyboard_.present() || termination_ || resized_) attention().raise(Attention::input);
}

void PosixPlatform::waitForInput() {
    flushScreen();
    flushStandardOutput();
    // A full key buffer leaves the terminal's bytes where they are until there is room.
    const bool keys = keyboard_.present() && !keyboard_.full() && !keyboard_.hungUp();
    pollfd fds[2] = {{signals_.wakeFd(), POLLIN, 0}, {keyboard_.fd(), POLLIN, 0}};
    poll(fds, keys ? 2 : 1, keyboard_.escapeWaitMs());
    takeSignals();
    if (keys) fetchKeys();
    if (keyboard_.present() || termination_ || resized_) attention().raise(Attention::input);
}

bool PosixPlatform::keyWaiting() {
    takeSignals();
    noteHangUp();
    // A signal is taken between keys, so a flood of them cannot keep the program from it.
    if (termination_ || breakDelivered_) return false;
    if (!keyboard_.keyWaiting()) fetchKeys();
    return keyboard_.keyWaiting();
}

ReadResult PosixPlatform::readStandardInput() {
    // A read that may wait: what was written goes out first, and an output that failed
    // says so now, not after the rest of the input.
    if (!input_.seekable()) {
        const DeviceCondition flushed = flushStandardOutput();
        if (flushed != DeviceCondition::none) return {ReadResult::Kind::failure, 0, flushed};
    }
    const ReadResult got = input_.read();
    if (got.kind == ReadResult::Kind::failure) noteFailure("standard input", {got.condition, input_.failedWith()});
    return got;
}

DeviceCondition PosixPlatform::writeStandardOutput(uint8_t byte) {
    if (stdoutIsTty_) {
        if (terminal_.hasScreen()) terminal_.renderer().raw(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        return DeviceCondition::none;
    }
    const DeviceCondition flushed = appendToOutputBlock(byte);
    return flushed != DeviceCondition::none ? flushed : output_.failure().condition;
}

DeviceCondition PosixPlatform::flushStandardOutput() {
    if (stdoutIsTty_) {
        flushScreen();
        return DeviceCondition::none;
    }
    return noteFailure("standard output", output_.flush(standardOutputBlock()));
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

VideoState PosixPlatform::videoState() {
    VideoState v;
    v.adapter = AdapterClass::terminal;
    v.rows = terminal_.size().rows;
    v.columns = terminal_.size().columns;
    v.cursorRow = terminal_.hasScreen() ? terminal_.startRow(keyboard_) : 1;
    v.cursorColumn = terminal_.startColumn();
    return v;
}

void PosixPlatform::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                               uint8_t attribute) {
    if (terminal_.hasScreen()) terminal_.renderer().writeCells(row, column, chars, count, attribute);
}

void PosixPlatform::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    if (terminal_.hasScreen()) terminal_.renderer().scrollUp(top, bottom, attribute);
}

void PosixPlatform::placeCursor(uint8_t row, uint8_t column) {
    if (terminal_.hasScreen()) terminal_.renderer().placeCursor(row, column);
}

void PosixPlatform::setCursorShape(CursorShape shape) {
    if (terminal_.hasScreen()) terminal_.renderer().setCursorShape(shape);
}

std::optional<ScreenSize> PosixPlatform::takeResize() {
    takeSignals();
    if (!resized_) return std::nullopt;
    resized_ = false;
    return terminal_.adoptSize();
}

void PosixPlatform::flushScreen() {
    if (!terminal_.hasScreen()) return;
    terminal_.draw();
    noteHangUp();
}

}  // namespace velmorique
