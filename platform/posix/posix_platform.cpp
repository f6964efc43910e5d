#include "platform/posix/posix_platform.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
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
    if (terminal_.hasScreen()) signals_.watchTerminal(terminal_.screenFd(), terminal_.found());
    keyboard_.attach(terminal_.keyboardFd());
    if (keyboard_.present()) attention().raise(Attention::input);
    if (!stdoutIsTty_) useOutputBlock(output_.storage(), output_.capacity());
}

PosixPlatform::~PosixPlatform() {
    if (terminal_.hasScreen()) terminal_.finish();
    flushStandardOutput();
    input_.giveBackUnconsumed();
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
    while (signals_.takeInterrupt()) keyboard_.deliverBreak();
    if (!termination_) termination_ = signals_.termination();
    if (!terminal_.hasScreen()) return;
    if (signals_.takeWindowChange()) {
        terminal_.refreshSize();
        resized_ = true;
    }
    if (signals_.takeStopRequest()) suspend();
    if (signals_.takeContinue()) terminal_.takeBack();  // after a stop from outside
}

void PosixPlatform::suspend() {
    terminal_.suspend();
    signals_.takeContinue();  // the continue that ended this stop
    terminal_.takeBack();
    terminal_.draw();
}

std::optional<int> PosixPlatform::terminationSignal() {
    takeSignals();
    return termination_;
}

void PosixPlatform::shortDelay() {
    flushScreen();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void PosixPlatform::pumpInput() {
    takeSignals();
    if (keyboard_.present()) keyboard_.readAvailable();
    // A terminal may send keys at any moment; a taken signal or resize waits for its service.
    if (keyboard_.present() || termination_ || resized_) attention().raise(Attention::input);
}

void PosixPlatform::waitForInput() {
    flushScreen();
    flushStandardOutput();
    pollfd fds[2] = {{signals_.wakeFd(), POLLIN, 0}, {keyboard_.fd(), POLLIN, 0}};
    poll(fds, keyboard_.present() ? 2 : 1, keyboard_.escapeWaitMs());
    pumpInput();
}

bool PosixPlatform::keyWaiting() {
    if (!keyboard_.keyWaiting()) pumpInput();
    return keyboard_.keyWaiting();
}

ReadResult PosixPlatform::readStandardInput() {
    // A read that may wait: what was written goes out first.
    if (!input_.seekable()) flushStandardOutput();
    return input_.read();
}

DeviceCondition PosixPlatform::writeStandardOutput(uint8_t byte) {
    if (stdoutIsTty_) {
        if (terminal_.hasScreen()) terminal_.renderer().raw(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        return DeviceCondition::none;
    }
    OutputBlock& block = standardOutputBlock();
    *block.used++ = static_cast<char>(byte);
    return block.full() ? flushStandardOutput() : output_.failure();
}

DeviceCondition PosixPlatform::flushStandardOutput() {
    if (stdoutIsTty_) {
        flushScreen();
        return DeviceCondition::none;
    }
    return output_.flush(standardOutputBlock());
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

void PosixPlatform::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) {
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
    terminal_.renderer().setSize(terminal_.size().rows, terminal_.size().columns);
    return terminal_.size();
}

void PosixPlatform::flushScreen() {
    if (terminal_.hasScreen()) terminal_.draw();
}

}  // namespace velmorique
