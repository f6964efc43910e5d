#include "platform/posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <iterator>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/terminal_settings.h"

namespace velmorique {

namespace {

// What the handlers touch: flags, the self-pipe, the attention word, and for the fatal
// handler the terminal to give back.
volatile sig_atomic_t signalArrived = 0;  // any of the below: the main flow has something to do
volatile sig_atomic_t interruptCount = 0;
volatile sig_atomic_t terminationNumber = 0;
volatile sig_atomic_t windowChanged = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t continued = 0;
int wakeReadFd = -1;
volatile sig_atomic_t wakeWriteFd = -1;  // set on the main flow while a handler may read it
Attention* attentionWord = nullptr;
int resetScreenFd = -1;
std::string_view resetBytes;
termios ownTermios{};
int resetKeyboardFd = -1;
termios resetTermios{};

// Ended in order on the main flow; SIGTERM and SIGHUP with status 128 + n, the others
// with the signal itself once the terminal is back.
constexpr int terminatingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
};
// Raised by the program's own fault: the terminal is given back from the handler.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

void wake() {
    signalArrived = 1;
    if (attentionWord) attentionWord->raise(Attention::signal);
    const char byte = 0;
    if (wakeWriteFd >= 0) [[maybe_unused]]
        auto ignored = write(wakeWriteFd, &byte, 1);
}

void onInterrupt(int) {
    interruptCount = interruptCount + 1;
    wake();
}
void onTerminate(int signal) {
    if (terminationNumber == 0) terminationNumber = signal;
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
    if (resetScreenFd >= 0) {
        [[maybe_unused]] auto reset = write(resetScreenFd, resetBytes.data(), resetBytes.size());
        [[maybe_unused]] auto lineEnd = write(resetScreenFd, "\r\n", 2);
    }
    termios now{};
    if (resetKeyboardFd >= 0 && tcgetattr(resetKeyboardFd, &now) == 0 && sameSettings(now, ownTermios))
        tcsetattr(resetKeyboardFd, TCSANOW, &resetTermios);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// Both ends non-blocking and closed on exec: in the one call where the system has pipe2,
// else set on each end after pipe. A pipe end moved above the standard handles keeps both:
// the move asks for close-on-exec, and non-blocking belongs to the pipe end itself.
bool openNonBlockingPipe(int (&fds)[2]) {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
    return pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0;
#else
    if (pipe(fds) != 0) return false;
    for (const int fd : fds) {
        fcntl(fd, F_SETFL, O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
#endif
}

// Opened when the first wait needs it: a run that never waits (a conversion, a batch)
// makes none. A signal that came before had no pipe to write to and left only its flag,
// so its byte is written here, and the wait it should cut short returns at once; one that
// comes after the write end is known writes its own.
void openSelfPipe() {
    int fds[2];
    if (!openNonBlockingPipe(fds)) return;
    wakeReadFd = aboveStandardHandles(fds[0]);
    wakeWriteFd = aboveStandardHandles(fds[1]);
    const char byte = 0;
    if (signalArrived && wakeWriteFd >= 0) [[maybe_unused]]
        auto ignored = write(wakeWriteFd, &byte, 1);
}

bool takeFlag(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

}  // namespace

// The signals being installed are held back while it happens, so that each sigaction can
// both set the handler and report what was there, and one found ignored is put back before
// any of them is delivered: a signal that came meanwhile waits, and then meets what it
// would have met had only the ones not found ignored been set.
class HeldBack {
public:
    HeldBack() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~HeldBack() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    HeldBack(const HeldBack&) = delete;
    HeldBack& operator=(const HeldBack&) = delete;

private:
    sigset_t before_;
};

Signals::Signals(Attention& attention) {
    attentionWord = &attention;
    const HeldBack held;
    install(SIGINT, onInterrupt);
    for (const int s : terminatingSignals) install(s, onTerminate);
    ignore(SIGPIPE);
    ignore(SIGXFSZ);
}

void Signals::install(int signal, void (*handler)(int), bool keepIgnored) {
    Found found{signal, {}};
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read or write wakes up for the main flow
    if (sigaction(signal, &action, &found.action) != 0) return;
    if (keepIgnored && found.action.sa_handler == SIG_IGN) {
        sigaction(signal, &found.action, nullptr);
        return;
    }
    keepFound(signal, found.action);
}

void Signals::ignore(int signal) {
    Found found{signal, {}};
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    if (sigaction(signal, &action, &found.action) == 0) keepFound(signal, found.action);
}

void Signals::keepFound(int signal, const struct sigaction& action) {
    // Every run's own fit in place; the ones a terminal adds go on in the list.
    static_assert(1 + std::size(terminatingSignals) + 2 <= foundInPlace);
    if (foundFirstCount_ < foundInPlace)
        foundFirst_[foundFirstCount_++] = {signal, action};
    else
        foundLater_.push_back({signal, action});
}

void Signals::restore() {
    for (auto f = foundLater_.rbegin(); f != foundLater_.rend(); ++f) sigaction(f->signal, &f->action, nullptr);
    for (std::size_t i = foundFirstCount_; i-- > 0;) sigaction(foundFirst_[i].signal, &foundFirst_[i].action, nullptr);
    forget();
}

void Signals::forget() {
    foundFirstCount_ = 0;
    foundLater_.clear();
    attentionWord = nullptr;  // the handlers no longer reach what the run owned
    resetScreenFd = -1;
    resetKeyboardFd = -1;
}

void Signals::takenSettings(int keyboardFd, const termios& own) {
    resetKeyboardFd = -1;  // the handler never compares with settings half copied
    ownTermios = own;
    resetKeyboardFd = keyboardFd;
}

void Signals::watchTerminal(int screenFd, std::string_view reset, const termios& found) {
    resetTermios = found;
    resetBytes = reset;
    resetScreenFd = screenFd;
    foundLater_.reserve(static_cast<std::size_t>(SIGRTMAX - SIGRTMIN + 1) + 3 + std::size(fatalSignals));
    const HeldBack held;
    // The real-time signals end a run at once by their default action, which is all a run
    // without a terminal needs; with one, they must give it back first.
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, onTerminate);
    install(SIGWINCH, onWindowChange, false);
    install(SIGTSTP, onStop);
    install(SIGCONT, onContinue, false);
    for (const int s : fatalSignals) install(s, onFatal);
}

int Signals::wakeFd() {
    if (wakeReadFd < 0) openSelfPipe();
    return wakeReadFd;
}

bool Signals::takeArrival() {
    if (!takeFlag(signalArrived)) return false;
    char drain[64];
    if (wakeReadFd >= 0)
        while (read(wakeReadFd, drain, sizeof drain) > 0) {}
    return true;
}

bool Signals::takeInterrupt() {
    if (interruptCount <= 0) return false;
    interruptCount = interruptCount - 1;
    return true;
}

bool Signals::takeWindowChange() { return takeFlag(windowChanged); }
bool Signals::takeStopRequest() { return takeFlag(stopRequested); }
bool Signals::takeContinue() { return takeFlag(continued); }

std::optional<int> Signals::termination() const {
    if (terminationNumber == 0) return std::nullopt;
    return static_cast<int>(terminationNumber);
}

bool Signals::interruptPending() const { return interruptCount > 0; }

std::chrono::steady_clock::time_point Signals::lastBytesDeadline() {
    constexpr std::chrono::milliseconds lastBytesWait{500};
    if (!lastBytesDeadline_) lastBytesDeadline_ = std::chrono::steady_clock::now() + lastBytesWait;
    return *lastBytesDeadline_;
}

void Signals::endOnInterrupt() { onTerminate(SIGINT); }

int endBySignal(int signal) {
    if (signal == SIGTERM || signal == SIGHUP) return 128 + signal;
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    return 128 + signal;  // only if the signal did not end the process
}

}  // namespace velmorique
