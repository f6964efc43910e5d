/*
 * Turns console control events into counters and a termination number that the main flow collects
 * when it is ready. The system calls onControlEvent on a thread of its own and passes it no
 * context, so the state lies at file level and serves one ControlEvents at a time. The handler
 * records the event first and then calls wake, so that whoever wakes finds it recorded. The
 * constructor fills this state before it installs the handler, and restore removes the handler
 * before clearing it.
 */
#include "platform/windows/control_events.h"

#include <atomic>

namespace velmorique {

namespace {

// What the handler touches: counters, the wake event, the attention word, and the main
// thread whose blocking pipe read or write it cuts short.
std::atomic<long> ctrlCCount{0};
std::atomic<long> ctrlBreakCount{0};
std::atomic<int> terminationNumber{0};
HANDLE wakeHandle = nullptr;
HANDLE mainThreadHandle = nullptr;
// Set only around the main thread's blocking reads and writes, so that wake does not cancel its
// other synchronous I/O.
std::atomic<bool> inBlockingIo{false};
Attention* attentionWord = nullptr;

constexpr int hangUp = 1;
constexpr int terminate = 15;

void wake() {
    if (attentionWord) attentionWord->raise(Attention::signal);
    if (wakeHandle) SetEvent(wakeHandle);
    if (mainThreadHandle && inBlockingIo) CancelSynchronousIo(mainThreadHandle);
}

BOOL WINAPI onControlEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: ++ctrlCCount; break;
        case CTRL_BREAK_EVENT: ++ctrlBreakCount; break;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            int none = 0;
            // Only a change from 0 succeeds, so the first ending event decides the number: a
            // shutdown after a close leaves it at 1.
            terminationNumber.compare_exchange_strong(none, event == CTRL_SHUTDOWN_EVENT ? terminate : hangUp);
            wake();
            // The system ends the process once this returns: the main flow ends it first,
            // in order, and this thread with it.
            Sleep(INFINITE);
            return TRUE;
        }
        // FALSE passes an event not handled here on to the next handler.
        default: return FALSE;
    }
    wake();
    return TRUE;
}

}  // namespace

ControlEvents::ControlEvents(Attention& attention) {
    // An auto-reset event that starts unset: one satisfied wait uses up the signal.
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // GetCurrentThread gives a pseudo-handle that means whichever thread uses it, so the handler
    // needs a real one. The object must therefore be constructed on the thread whose I/O is to be
    // cut short.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread_, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    ctrlCCount = 0;
    ctrlBreakCount = 0;
    terminationNumber = 0;
    wakeHandle = wake_;
    mainThreadHandle = mainThread_;
    attentionWord = &attention;
    installed_ = SetConsoleCtrlHandler(onControlEvent, TRUE) != 0;
}

void ControlEvents::restore() {
    if (installed_) SetConsoleCtrlHandler(onControlEvent, FALSE);
    installed_ = false;
    mainThreadHandle = nullptr;
    attentionWord = nullptr;
    wakeHandle = nullptr;
    // The null checks and the reset below let restore run again without closing a handle twice.
    if (mainThread_) CloseHandle(mainThread_);
    if (wake_) CloseHandle(wake_);
    mainThread_ = wake_ = nullptr;
}

// Takes one key per call, Ctrl+C before Ctrl+Break whichever came first: two of the former and one
// of the latter come out as C, C, Break, then nothing. If the handler changes a count in between,
// the exchange fails and the loop reads it again.
std::optional<ControlKey> ControlEvents::takeKey() {
    for (long n = ctrlCCount.load(); n > 0; n = ctrlCCount.load())
        if (ctrlCCount.compare_exchange_weak(n, n - 1)) return ControlKey::ctrlC;
    for (long n = ctrlBreakCount.load(); n > 0; n = ctrlBreakCount.load())
        if (ctrlBreakCount.compare_exchange_weak(n, n - 1)) return ControlKey::ctrlBreak;
    return std::nullopt;
}

// Unlike takeKey this takes nothing away: once set, the number stays until another ControlEvents
// is constructed.
std::optional<int> ControlEvents::termination() const {
    const int number = terminationNumber.load();
    if (number == 0) return std::nullopt;
    return number;
}

void ControlEvents::beginBlockingIo() { inBlockingIo = true; }
void ControlEvents::endBlockingIo() { inBlockingIo = false; }

bool ControlEvents::interruptPending() const { return ctrlCCount.load() > 0 || ctrlBreakCount.load() > 0; }

}  // namespace velmorique
