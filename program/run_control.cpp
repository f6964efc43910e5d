#include "program/run_control.h"

#include <string_view>

#include "foundation/errors.h"

namespace velmorique {

namespace {

bool isBreakKey(const KeyPress& p) { return p.ctrl && p.makeCode == makeCode::scrollLock; }
bool isPauseKey(const KeyPress& p) { return p.ctrl && p.makeCode == makeCode::numLock; }
bool isPrintScreenKey(const KeyPress& p) { return p.ctrl && p.makeCode == makeCode::printScreen; }

bool isSwallowedWhilePaused(uint8_t code) {
    return code == makeCode::insert || code == makeCode::capsLock || code == makeCode::numLock ||
           code == makeCode::scrollLock || code == makeCode::alt;
}

bool isShiftKey(uint8_t code) {
    return code == makeCode::ctrl || code == makeCode::leftShift || code == makeCode::rightShift;
}

constexpr std::string_view pressAnyKey = "Press any key to return to system";

}  // namespace

WatchDecision judgeKeyPress(const KeyPress& p, bool paused) {
    // A release counts only while paused, where it is judged like its press.
    if (p.released && !paused) return {};
    if (isBreakKey(p) && !p.alt && !paused) return {.swallow = true, .requestBreak = true};
    if (isBreakKey(p) && paused) return {.swallow = true, .requestPause = true};
    if (isPauseKey(p) && !p.alt && !paused) return {.swallow = true, .requestPause = true};
    if (isPauseKey(p)) return {.swallow = true};
    if (isBreakKey(p)) return {};  // Ctrl+Alt+Break
    if (isPrintScreenKey(p) && !paused) return {.requestPrinterEcho = true};
    if (isPrintScreenKey(p)) return {.swallow = true, .requestPause = true, .requestPrinterEcho = true};
    if (!paused) return {};
    if (isShiftKey(p.makeCode)) return {};
    if (isSwallowedWhilePaused(p.makeCode)) return {.swallow = true};
    return {.swallow = true, .requestPause = true};
}

bool RunControl::onKeyPress(const KeyPress& press) {
    const WatchDecision d = judgeKeyPress(press, state.paused);
    state.breakRequested |= d.requestBreak;
    state.pauseRequested |= d.requestPause;
    state.printerEchoToggleRequested |= d.requestPrinterEcho;
    if (d.requestBreak || d.requestPause || d.requestPrinterEcho) platform_.attention().raise(Attention::request);
    return d.swallow;
}

void RunControl::startUp() {
    const DosVersion version = platform_.dosVersion();
    if (version.major < 2) throw ProgramEnd{255};
    if (version.major == 2 && version.minor < 10) {
        for (const char c : std::string_view("\r\nrun-time error R6004\r\n- MS-DOS 2.10 or later required"))
            platform_.writeStandardOutput(static_cast<uint8_t>(c));
        platform_.flushStandardOutput();
        throw ProgramEnd{255};
    }
    state.breakCheckingAtStart = platform_.breakChecking();
    platform_.setBreakChecking(false);
    platform_.replaceCtrlCHandler();
    console_.consoleStart();
}

void RunControl::serviceRequests() {
    while (state.breakRequested || state.pauseRequested || state.printerEchoToggleRequested) {
        if (state.breakRequested) {
            state.breakRequested = false;
            state.breakPending = true;
            state.paused = false;
        } else if (state.pauseRequested) {
            state.pauseRequested = false;
            state.paused = !state.paused;
        } else {
            state.printerEchoToggleRequested = false;
            console_.state.printerEcho = !console_.state.printerEcho;
        }
    }
}

void RunControl::takeCheckpoint() {
    platform_.attention().clear();
    if (!watchInstalled_) {
        watchInstalled_ = true;
        platform_.setKeyWatch(this);
    }
    platform_.pumpInput();
    serviceTermination();
    if (const auto size = platform_.takeResize()) console_.adoptScreenSize(*size);
    serviceRequests();
    while (state.paused) {
        console_.flushOutput();
        platform_.waitForInput();
        platform_.pumpInput();
        serviceTermination();
        serviceRequests();
    }
    if (state.breakPending) {
        state.breakPending = false;
        endOnBreak();
    }
}

void RunControl::serviceTermination() {
    if (const auto signal = platform_.terminationSignal()) endOnTermination(*signal);
}

void RunControl::endOnBreak() {
    platform_.discardTypeahead();
    console_.writeStandardOutput("*Break*");
    trap_.errorNumber = error::breakEnd;
    exitProgram(0);
}

void RunControl::endProgram(int status) {
    trap_.errorNumber = 0;
    exitProgram(status);
}

void RunControl::waitForKeyPress() {
    platform_.pumpInput();
    while (!platform_.keyWaiting()) {
        serviceTermination();
        platform_.waitForInput();
        platform_.pumpInput();
    }
    platform_.readKey();
}

void RunControl::exitProgram(int status) {
    trap_.switchedOn = false;
    // Nothing raised from here on is trapped: a failing output only marks the status.
    try {
        if (trap_.errorNumber != 0 && !console_.state.inputRedirected && !console_.state.outputRedirected) {
            console_.writeStandardOutput("\r\n");
            console_.writeStandardOutput(pressAnyKey);
            platform_.shortDelay();
            platform_.discardTypeahead();
            waitForKeyPress();
            platform_.discardTypeahead();
            console_.writeStandardOutput("\r\n");
        }
        console_.flushOutput();
    } catch (const RaisedError&) {
        status = 255;
    }
    giveBackPlatform();
    state.exitStatus = static_cast<uint8_t>(status);
    throw ProgramEnd{state.exitStatus};
}

void RunControl::giveBackPlatform() {
    console_.consoleFinish();
    platform_.setKeyWatch(nullptr);
    watchInstalled_ = false;
    platform_.setBreakChecking(state.breakCheckingAtStart);
    platform_.restoreCtrlCHandler();
}

void RunControl::endOnTermination(int signal) {
    trap_.switchedOn = false;
    try {
        console_.flushOutput();
    } catch (const RaisedError&) {}
    giveBackPlatform();
    throw ProgramEnd{128 + signal};
}

}  // namespace velmorique
