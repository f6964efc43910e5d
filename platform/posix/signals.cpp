#include "platform/posix/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/terminal_reset.h"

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
int wakeWriteFd = -1;
Attention* attentionWord = nullptr;
int resetFd = -1;
termios resetTermios{};
volatile sig_atomic_t resetTermiosValid = 0;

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
        [[maybe_unused]] auto reset = write(resetFd, terminalReset.data(), terminalReset.size());
        [[maybe_unused]] auto lineEnd = write(resetFd, "\r\n", 2);
        if (resetTermiosValid) tcsetattr(resetFd, TCSANOW, &resetTermios);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read wakes up for the main flow
    sigaction(signal, &action, nullptr);
}

void openSelfPipe() {
    int fds[2];
    if (wakeReadFd >= 0 || pipe(fds) != 0) return;
    wakeReadFd = aboveStandardHandles(fds[0]);
    wakeWriteFd = aboveStandardHandles(fds[1]);
    for (const int fd : {wakeReadFd, wakeWriteFd}) {
        fcntl(fd, F_SETFL, O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

bool takeFlag(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

}  // namespace

Signals::Signals(Attention& attention) {
    openSelfPipe();
    attentionWord = &attention;
    install(SIGINT, onInterrupt);
    install(SIGTERM, onTerminate);
    install(SIGHUP, onTerminate);
    signal(SIGPIPE, SIG_IGN);
}

Signals::~Signals() {
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGTSTP, SIGCONT}) signal(s, SIG_DFL);
    for (const int s : fatalSignals) signal(s, SIG_DFL);
    attentionWord = nullptr;
    resetFd = -1;
}

void Signals::watchTerminal(int fd, const termios& found) {
    resetFd = fd;
    resetTermios = found;
    resetTermiosValid = 1;
    install(SIGWINCH, onWindowChange);
    install(SIGTSTP, onStop);
    install(SIGCONT, onContinue);
    for (const int s : fatalSignals) install(s, onFatal);
}

int Signals::wakeFd() const { return wakeReadFd; }

bool Signals::takeArrival() {
    if (!takeFlag(signalArrived)) return false;
    char drain[64];
    if (wakeReadFd >= 0)
        while (read(wakeReadFd, drain, sizeof drain) > 0) {
        }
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

}  // namespace velmorique
