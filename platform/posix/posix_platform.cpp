#include "platform/posix/posix_platform.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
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
      stdinIsTty_(options.inputIsTerminal),
      stdoutIsTty_(options.outputIsTerminal),
      terminfo_(terminfoFor(options, stdinIsTty_)),
      signals_(attention),
      terminal_(stdinIsTty_, stdoutIsTty_, options.sizeWhereNoneIsReported, signals_),
      screen_(rendererOptions(options, terminfo_, terminal_), terminal_.hasScreen() ? this : nullptr),
      keys_(options.utf8),
      output_(signals_),
      input_(stdinIsTty_, options.inputIsRegularFile, signals_),
      printer_(std::move(options.printerPath), signals_),
      handles_({stdinIsTty_, stdoutIsTty_, input_, output_, printer_, screen_, screen_, outputBlock, *this}),
      keyTaking_(attention) {
    if (terminal_.inUse()) {
        const int resetFd = terminal_.quietScreenFd() >= 0 ? terminal_.quietScreenFd() : terminal_.screenFd();
        signals_.watchTerminal(resetFd, screen_.resetBytes(), terminal_.found());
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
        if (!stdoutIsTty_) handles_.flushStandardOutput();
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
        keyTaking_.breakDelivered();
    }
    if (!termination_) termination_ = signals_.termination();
    if (!terminal_.inUse()) return;
    if (signals_.takeWindowChange()) screen_.noteWindowChange();
    if (signals_.takeStopRequest()) suspend();
    if (signals_.takeContinue()) resume();  // after a stop from outside
}

void PosixPlatform::suspend() {
    screen_.giveBack(false);
    terminal_.leaveRawMode();
    kill(getpid(), SIGSTOP);  // never discarded, unlike a self-raised SIGTSTP
    signals_.takeContinue();  // the continue that ended this stop
    resume();
}

void PosixPlatform::resume() {
    terminal_.takeAgain();  // from the background this waits until the program is brought forward
    // A run continued in the background that never took the terminal goes on as a filter
    // does, leaving the shell's screen alone.
    if (terminal_.taken() || terminal_.inForeground()) screen_.takeBack();
}

void PosixPlatform::takeTerminal() {
    if (terminal_.taken()) return;
    terminal_.take();
    signals_.takenSettings(terminal_.keyboardFd(), terminal_.ownSettings());
}

std::optional<CursorReport> PosixPlatform::askCursorPosition(std::string_view before) {
    // Asked only in the foreground, where taking the terminal stops nobody: from the
    // background the output starts at the bottom of the screen, as a filter's would.
    if (terminal_.inForeground()) takeTerminal();
    return terminal_.askCursorPosition(before, keys_);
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
    const HostedDevice device = writeError != 0 ? (stdoutIsTty_ ? HostedDevice::standardOutput : HostedDevice::terminal)
                                                : HostedDevice::standardInput;
    handles_.noteFailure(device,
                         {DeviceCondition::other, static_cast<SystemError>(writeError != 0 ? writeError : readError)});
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
    takeTerminal();
    if (terminal_.screenIsKeyboard()) screen_.readKeys();
    keys_.fetch();
    if (keys_.held()) attention_.raise(Attention::input);  // the check point the held key awaits
    checkTerminal();
}

void PosixPlatform::pumpInput() {
    keyTaking_.checkpointTaken();  // this check point services a break delivered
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
    if (keys) takeTerminal();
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
    return keyTaking_.keyWaiting(
        termination_.has_value(), [&] { return keys_.keyWaiting(); }, [&] { fetchKeys(); });
}

// A failure that a signal cut short has no reason of its own: the signal says why. A
// printer that VELMORIQUE_PRINTER does not name has one, and no errno.
bool PosixPlatform::failureWithoutError(HostedDevice device, DeviceCondition condition) {
    return device == HostedDevice::printer && condition == DeviceCondition::characterDeviceNotReady;
}

bool PosixPlatform::readerWentAway(SystemError error) const { return error == EPIPE; }

void PosixPlatform::nameFailure(HostedDevice device, SystemError error) {
    const std::string reason =
        error != 0 ? std::strerror(static_cast<int>(error)) : "VELMORIQUE_PRINTER names no printer";
    failureReport_ = "velmorique: " + deviceName(device) + ": " + reason + "\n";
}

std::string PosixPlatform::deviceName(HostedDevice device) const {
    switch (device) {
        case HostedDevice::standardInput: return "standard input";
        case HostedDevice::standardOutput: return "standard output";
        case HostedDevice::printer: return printer_.name();
        case HostedDevice::terminal: break;
    }
    return "the terminal";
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
