#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/shared/cp437.h"

namespace velmorique {

namespace {

// Signal handlers touch only these flags and the self-pipe; the main flow acts on them.
volatile sig_atomic_t signalArrived = 0;  // any of the below: the main flow has something to do
volatile sig_atomic_t interruptCount = 0;
volatile sig_atomic_t terminationNumber = 0;
volatile sig_atomic_t windowChanged = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t continued = 0;
int wakeReadFd = -1;
int wakeWriteFd = -1;
Attention* attentionWord = nullptr;  // the platform's check-point word
// For the fatal-signal handler: where to write the reset sequence, and the termios found.
int resetFd = -1;
termios resetTermios{};
volatile sig_atomic_t resetTermiosValid = 0;

constexpr std::size_t outputBlock = 64 * 1024;
constexpr std::size_t inputBlock = 64 * 1024;
constexpr auto escapeTimeout = std::chrono::milliseconds(50);
constexpr int cursorReportWaitMs = 200;
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void wake() {
    signalArrived = 1;
    if (attentionWord) attentionWord->raise(Attention::signal);
    const char byte = 0;
    if (wakeWriteFd >= 0) [[maybe_unused]] auto ignored = write(wakeWriteFd, &byte, 1);
}

void onInterrupt(int) {
    interruptCount = interruptCount + 1;
    wake();
}
void onTerminate(int signal) {
    terminationNumber = signal;
    wake();
}
void onWindowChange(int) {
    windowChanged = 1;
    wake();
}
void onStop(int) {
    stopRequested = 1;
    wake();
}
void onContinue(int) {
    continued = 1;
    wake();
}
void onFatal(int signal) {
    if (resetFd >= 0) {
        static constexpr char reset[] = "\x1b[r\x1b[?7h\x1b[0 q\x1b[?25h\x1b[0m\r\n";
        [[maybe_unused]] auto ignored = write(resetFd, reset, sizeof reset - 1);
        if (resetTermiosValid) tcsetattr(resetFd, TCSANOW, &resetTermios);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// The program's own descriptors stay clear of 0 to 2, so a closed standard handle is
// never taken over by them.
int aboveStandardHandles(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read wakes up for the main flow
    sigaction(signal, &action, nullptr);
}

void installHandlers(bool terminal) {
    int fds[2];
    if (wakeReadFd < 0 && pipe(fds) == 0) {
        wakeReadFd = aboveStandardHandles(fds[0]);
        wakeWriteFd = aboveStandardHandles(fds[1]);
        fcntl(wakeReadFd, F_SETFL, O_NONBLOCK);
        fcntl(wakeWriteFd, F_SETFL, O_NONBLOCK);
        fcntl(wakeReadFd, F_SETFD, FD_CLOEXEC);
        fcntl(wakeWriteFd, F_SETFD, FD_CLOEXEC);
    }
    install(SIGINT, onInterrupt);
    install(SIGTERM, onTerminate);
    install(SIGHUP, onTerminate);
    signal(SIGPIPE, SIG_IGN);
    if (terminal) {
        install(SIGWINCH, onWindowChange);
        install(SIGTSTP, onStop);
        install(SIGCONT, onContinue);
        for (const int s : fatalSignals) install(s, onFatal);
    }
}

void restoreHandlers() {
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGTSTP, SIGCONT}) signal(s, SIG_DFL);
    for (const int s : fatalSignals) signal(s, SIG_DFL);
}

DeviceCondition conditionOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS: return DeviceCondition::writeProtected;
        case ENXIO:
        case ENODEV: return DeviceCondition::unitNotRecognised;
        case EAGAIN: return DeviceCondition::characterDeviceNotReady;
        default: return DeviceCondition::other;
    }
}

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

}  // namespace

PosixPlatform::PosixPlatform(PosixOptions options)
    : options_(std::move(options)), stdinIsTty_(isatty(0) == 1), stdoutIsTty_(isatty(1) == 1), decoder_(options_.utf8) {
    openTerminal();
    attentionWord = &attention();
    installHandlers(screenFd_ >= 0);
    if (keyboardFd_ >= 0) attention().raise(Attention::input);
    if (!stdoutIsTty_) {
        outputBlock_.resize(outputBlock);
        useOutputBlock(outputBlock_.data(), outputBlock_.size());
    }
    struct stat info {};
    if (!stdinIsTty_ && fstat(0, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t at = lseek(0, 0, SEEK_CUR);
        if (at >= 0) {
            inputSeekable_ = true;
            inputStart_ = at;
        }
    }
}

PosixPlatform::~PosixPlatform() {
    if (renderer_) {
        renderer_->finish();
        flushScreen();
    }
    leaveTerminal();
    flushStandardOutput();
    if (inputSeekable_) lseek(0, static_cast<off_t>(inputStart_ + static_cast<long long>(inputPos_)), SEEK_SET);
    if (ownScreenFd_) close(screenFd_);
    if (ownKeyboardFd_) close(keyboardFd_);
    if (printerFd_ >= 0) close(printerFd_);
    restoreHandlers();
    attentionWord = nullptr;
    resetFd = -1;
}

void PosixPlatform::openTerminal() {
    if (stdoutIsTty_) {
        screenFd_ = 1;
    } else if (stdinIsTty_) {
        screenFd_ = aboveStandardHandles(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
        ownScreenFd_ = screenFd_ >= 0;
    }
    if (stdinIsTty_) {
        keyboardFd_ = 0;
    } else if (stdoutIsTty_) {
        keyboardFd_ = aboveStandardHandles(open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC));
        ownKeyboardFd_ = keyboardFd_ >= 0;
    }
    if (screenFd_ < 0 || tcgetattr(screenFd_, &savedTermios_) != 0) {
        if (ownScreenFd_) close(screenFd_);
        screenFd_ = -1;
        ownScreenFd_ = false;
        return;
    }
    resetFd = screenFd_;
    resetTermios = savedTermios_;
    resetTermiosValid = 1;
    size_ = terminalSize();
    renderer_ = std::make_unique<TerminalRenderer>(RendererOptions{options_.utf8, options_.colour}, size_.rows, size_.columns);
    enterRawMode();
}

void PosixPlatform::enterRawMode() {
    termios raw = savedTermios_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps the keys typed before the start.
    rawMode_ = tcsetattr(screenFd_, TCSANOW, &raw) == 0;
    renderer_->start();
}

void PosixPlatform::leaveTerminal() {
    if (rawMode_) tcsetattr(screenFd_, TCSANOW, &savedTermios_);
    rawMode_ = false;
}

void PosixPlatform::suspend() {
    renderer_->finish();
    flushScreen();
    leaveTerminal();
    kill(getpid(), SIGSTOP);  // never discarded, unlike a self-raised SIGTSTP
    continued = 0;
    enterRawMode();
    renderer_->repaint();
    flushScreen();
}

ScreenSize PosixPlatform::terminalSize() const {
    winsize ws{};
    if (ioctl(screenFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {25, 80};
    return {static_cast<uint8_t>(std::min<int>(ws.ws_row, 255)), static_cast<uint8_t>(std::min<int>(ws.ws_col, 255))};
}

void PosixPlatform::handleSignals() {
    if (!signalArrived) return;  // the common case costs no system call
    signalArrived = 0;
    if (wakeReadFd >= 0) {
        char drain[64];
        while (read(wakeReadFd, drain, sizeof drain) > 0) {
        }
    }
    while (interruptCount > 0) {
        interruptCount = interruptCount - 1;
        // The interrupt character is the PC's Ctrl+Break.
        deliver({KeyPress{.makeCode = makeCode::scrollLock, .ctrl = true}, BiosKey{0, 0}});
    }
    if (terminationNumber != 0 && !termination_) termination_ = static_cast<int>(terminationNumber);
    if (windowChanged && renderer_) {
        windowChanged = 0;
        size_ = terminalSize();
        resized_ = true;
    }
    if (stopRequested && renderer_) {
        stopRequested = 0;
        suspend();
    }
    if (continued && renderer_) {  // after an outside SIGSTOP
        continued = 0;
        enterRawMode();
        renderer_->repaint();
    }
}

void PosixPlatform::deliver(const DecodedKey& key) {
    if (watch_ && watch_->onKeyPress(key.press)) return;
    if (key.bios) keyBuffer_.push_back(*key.bios);
}

void PosixPlatform::readKeyboard() {
    for (;;) {
        pollfd p{keyboardFd_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        uint8_t bytes[256];
        const ssize_t got = read(keyboardFd_, bytes, sizeof bytes);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) decoder_.feed(bytes[i]);
        escapeSince_ = decoder_.pending() ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;
    }
    if (escapeSince_ && std::chrono::steady_clock::now() - *escapeSince_ >= escapeTimeout) {
        decoder_.timeout();
        escapeSince_.reset();
    }
    for (const DecodedKey& key : decoder_.takeKeys()) deliver(key);
}

void PosixPlatform::pumpInput() {
    handleSignals();
    if (keyboardFd_ >= 0) readKeyboard();
    // A terminal may send keys at any moment; a taken signal or resize waits for its service.
    if (keyboardFd_ >= 0 || termination_ || resized_) attention().raise(Attention::input);
}

void PosixPlatform::waitForInput() {
    flushScreen();
    flushStandardOutput();
    pollfd fds[2] = {{wakeReadFd, POLLIN, 0}, {keyboardFd_, POLLIN, 0}};
    const int count = keyboardFd_ >= 0 ? 2 : 1;
    const int timeout = escapeSince_ ? millisecondsUntil(*escapeSince_ + escapeTimeout) : -1;
    poll(fds, count, timeout);
    pumpInput();
}

bool PosixPlatform::keyWaiting() {
    if (keyBuffer_.empty()) pumpInput();
    return !keyBuffer_.empty();
}

BiosKey PosixPlatform::readKey() {
    const BiosKey key = keyBuffer_.front();
    keyBuffer_.pop_front();
    return key;
}

std::optional<int> PosixPlatform::terminationSignal() {
    handleSignals();
    return termination_;
}

void PosixPlatform::shortDelay() {
    flushScreen();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

Bytes PosixPlatform::commandTail() {
    std::string joined;
    for (const std::string& argument : options_.arguments) {
        if (!joined.empty()) joined.push_back(' ');
        joined += argument;
    }
    return options_.utf8 ? cp437::fromUtf8(joined) : joined;
}

void PosixPlatform::askCursorPosition() {
    startRow_ = size_.rows;  // no reply: column 1 of the last row
    startColumn_ = 1;
    if (keyboardFd_ < 0) return;
    renderer_->raw("\x1b[6n");
    flushScreen();
    decoder_.expectCursorReport(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cursorReportWaitMs);
    std::optional<CursorReport> report;
    while (!report) {
        pollfd p{keyboardFd_, POLLIN, 0};
        const int left = millisecondsUntil(deadline);
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        uint8_t bytes[64];
        const ssize_t got = read(keyboardFd_, bytes, sizeof bytes);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) decoder_.feed(bytes[i]);
        report = decoder_.takeCursorReport();
    }
    decoder_.expectCursorReport(false);
    for (const DecodedKey& key : decoder_.takeKeys()) keyBuffer_.push_back(*key.bios);  // typed ahead: kept
    if (report) {
        startRow_ = static_cast<uint8_t>(std::clamp(report->row, 1, static_cast<int>(size_.rows)));
        startColumn_ = static_cast<uint8_t>(std::clamp(report->column, 1, static_cast<int>(size_.columns)));
    }
}

VideoState PosixPlatform::videoState() {
    VideoState v;
    v.adapter = AdapterClass::terminal;
    v.rows = size_.rows;
    v.columns = size_.columns;
    if (renderer_ && startRow_ == 0) askCursorPosition();
    v.cursorRow = renderer_ ? startRow_ : 1;
    v.cursorColumn = startColumn_;
    return v;
}

void PosixPlatform::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) {
    if (renderer_) renderer_->writeCells(row, column, chars, count, attribute);
}

void PosixPlatform::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    if (renderer_) renderer_->scrollUp(top, bottom, attribute);
}

void PosixPlatform::placeCursor(uint8_t row, uint8_t column) {
    if (renderer_) renderer_->placeCursor(row, column);
}

void PosixPlatform::setCursorShape(CursorShape shape) {
    if (renderer_) renderer_->setCursorShape(shape);
}

std::optional<ScreenSize> PosixPlatform::takeResize() {
    handleSignals();
    if (!resized_) return std::nullopt;
    resized_ = false;
    renderer_->setSize(size_.rows, size_.columns);
    return size_;
}

void PosixPlatform::flushScreen() {
    if (!renderer_) return;
    const std::string bytes = renderer_->take();
    if (!bytes.empty()) writeAll(screenFd_, bytes.data(), bytes.size());  // a screen write cannot fail
}

DeviceCondition PosixPlatform::writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        // A reader that never drains must not keep a terminating program from ending.
        if (written < 0 && errno == EINTR && terminationNumber != 0) return DeviceCondition::other;
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return conditionOf(errno);
        if (written == 0) return DeviceCondition::other;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return DeviceCondition::none;
}

DeviceCondition PosixPlatform::writeStandardOutput(uint8_t byte) {
    if (stdoutIsTty_) {
        if (renderer_) renderer_->raw(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        return DeviceCondition::none;
    }
    OutputBlock& block = standardOutputBlock();
    *block.used++ = static_cast<char>(byte);
    return block.full() ? flushStandardOutput() : outputFailure_;
}

DeviceCondition PosixPlatform::flushStandardOutput() {
    if (stdoutIsTty_) {
        flushScreen();
        return DeviceCondition::none;
    }
    OutputBlock& block = standardOutputBlock();
    if (outputFailure_ == DeviceCondition::none && block.used != block.begin)
        outputFailure_ = writeAll(1, block.begin, static_cast<std::size_t>(block.used - block.begin));
    block.used = block.begin;
    return outputFailure_;
}

ReadResult PosixPlatform::fillInput() {
    inputStart_ += static_cast<long long>(inputBlock_.size());
    inputBlock_.resize(inputBlock);
    inputPos_ = 0;
    for (;;) {
        const ssize_t got = read(0, inputBlock_.data(), inputBlock_.size());
        if (got < 0 && errno == EINTR) {
            if (terminationNumber != 0 || interruptCount > 0) {
                inputBlock_.clear();
                return {ReadResult::Kind::interrupted};
            }
            continue;
        }
        if (got < 0) {
            inputBlock_.clear();
            return {ReadResult::Kind::failure, 0, conditionOf(errno)};
        }
        inputBlock_.resize(static_cast<std::size_t>(got));
        if (got == 0) return {ReadResult::Kind::endOfInput};
        return {ReadResult::Kind::byte};
    }
}

std::string_view PosixPlatform::bufferedStandardInput() {
    return std::string_view(inputBlock_).substr(std::min(inputPos_, inputBlock_.size()));
}

ReadResult PosixPlatform::readStandardInput() {
    if (inputSeekable_) {
        if (inputPos_ >= inputBlock_.size()) {
            const ReadResult filled = fillInput();
            if (filled.kind != ReadResult::Kind::byte) return filled;
        }
        return {ReadResult::Kind::byte, static_cast<uint8_t>(inputBlock_[inputPos_++])};
    }
    // A pipe or a device: one byte per read, so nothing beyond the entry is taken. The read
    // may wait, so what was written goes out first.
    flushStandardOutput();
    for (;;) {
        uint8_t byte = 0;
        const ssize_t got = read(0, &byte, 1);
        if (got == 1) return {ReadResult::Kind::byte, byte};
        if (got == 0) return {ReadResult::Kind::endOfInput};
        if (errno != EINTR) return {ReadResult::Kind::failure, 0, conditionOf(errno)};
        if (terminationNumber != 0 || interruptCount > 0) return {ReadResult::Kind::interrupted};
    }
}

DeviceCondition PosixPlatform::writePrinter(uint8_t byte) {
    if (!printerTried_) {
        printerTried_ = true;
        if (options_.printerPath && !options_.printerPath->empty()) {
            // Non-blocking open, so a FIFO without a reader cannot hang the program.
            printerFd_ = aboveStandardHandles(
                open(options_.printerPath->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
            if (printerFd_ >= 0) fcntl(printerFd_, F_SETFL, fcntl(printerFd_, F_GETFL) & ~O_NONBLOCK);
        }
    }
    if (printerFd_ < 0) return DeviceCondition::characterDeviceNotReady;
    return writeAll(printerFd_, reinterpret_cast<const char*>(&byte), 1);
}

}  // namespace velmorique
