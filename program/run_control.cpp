/*
 * Turns key presses into requests, acts on them at check points and carries out the ends of the
 * run. The key watch only sets flags in the shared state and raises the attention word; a check
 * point clears that word, pumps input, looks for a termination signal and a resize, and then
 * services the flags. Breaks, errors and signals give the platform back and unwind with
 * ProgramEnd, while finishProgram gives it back and returns the status.
 */
#include "program/run_control.h"

#include <string_view>

#include "foundation/errors.h"
#include "platform/scan_codes.h"

namespace velmorique {

namespace {

bool isBreakKey(const KeyPress& p) { return p.ctrl && p.makeCode == scan::scrollLock; }
bool isPauseKey(const KeyPress& p) { return p.ctrl && p.makeCode == scan::numLock; }
bool isPrintScreenKey(const KeyPress& p) { return p.ctrl && p.makeCode == scan::printScreen; }

bool isSwallowedWhilePaused(uint8_t code) {
    return code == scan::insert || code == scan::capsLock || code == scan::numLock || code == scan::scrollLock ||
           code == scan::alt;
}

bool isShiftKey(uint8_t code) { return code == scan::ctrl || code == scan::leftShift || code == scan::rightShift; }

constexpr std::string_view pressAnyKey = "Press any key to return to system";
constexpr std::string_view olderDosMessage = "\r\nrun-time error R6004\r\n- MS-DOS 2.10 or later required";

}  // namespace

WatchDecision judgeKeyPress(const KeyPress& p, bool paused) {
    // A release counts only while paused, where it is judged like its press.
    if (p.released && !paused) return {};
    if (isBreakKey(p) && !p.alt && !paused) return {.swallow = true, .requestBreak = true};
    // Break while paused only lifts the pause; the run goes on.
    if (isBreakKey(p) && paused) return {.swallow = true, .requestPause = true};
    if (isPauseKey(p) && !p.alt && !paused) return {.swallow = true, .requestPause = true};
    // While paused this key cannot lift the pause, so neither its repeats nor its release undo
    // what its press began.
    if (isPauseKey(p)) return {.swallow = true};
    if (isBreakKey(p)) return {};  // Ctrl+Alt+Break
    if (isPrintScreenKey(p) && !paused) return {.requestPrinterEcho = true};
    if (isPrintScreenKey(p)) return {.swallow = true, .requestPause = true, .requestPrinterEcho = true};
    if (!paused) return {};
    if (isShiftKey(p.makeCode)) return {};
    // Num Lock is among these, so letting go of Ctrl first and then Num Lock does not end the
    // pause just begun.
    if (isSwallowedWhilePaused(p.makeCode)) return {.swallow = true};
    return {.swallow = true, .requestPause = true};
}

bool RunControl::onKeyPress(const KeyPress& press) {
    const WatchDecision d = judgeKeyPress(press, state.paused);
    state.breakRequested |= d.requestBreak;
    state.pauseRequested |= d.requestPause;
    state.printerEchoToggleRequested |= d.requestPrinterEcho;
    if (d.requestBreak || d.requestPause || d.requestPrinterEcho) platform_.attention.raise(Attention::request);
    return d.swallow;
}

void RunControl::startUp() {
    const DosVersion version = platform_.pc.dosVersion();
    // Below 2 the run ends silently, 2.0 to 2.9 end with the message, 2.10 goes on. Nothing has
    // been changed yet, so neither end has anything to give back.
    if (version.major < 2) throw ProgramEnd{255};
    if (version.major == 2 && version.minor < 10) {
        platform_.handles.writeOutputDevice(olderDosMessage);
        platform_.handles.flushStandardOutput();
        throw ProgramEnd{255};
    }
    // Kept for giveBackPlatform, so it must be read before the next line switches checking off.
    state.breakCheckingAtStart = platform_.pc.breakChecking();
    platform_.pc.setBreakChecking(false);
    platform_.pc.replaceCtrlCHandler();
    console_.consoleStart();
}

void RunControl::serviceRequests() {
    bool& printerEcho = console_.state.routing.printerEcho;
    const bool pausedBefore = state.paused, printerEchoBefore = printerEcho;
    // Break goes first and clears paused; a pause requested with it then sets paused again, so the
    // pending break ends the run only after that pause.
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
            printerEcho = !printerEcho;
        }
    }
    if (state.paused != pausedBefore || printerEcho != printerEchoBefore)
        platform_.keyboard.showIndicators(state.paused, printerEcho);
}

void RunControl::takeCheckpoint() {
    // Cleared before anything is looked at, so that a request raised meanwhile marks the word
    // again and is met at the next check point; cleared last, it could be lost.
    platform_.attention.clear();
    if (!watchInstalled_) {
        watchInstalled_ = true;
        platform_.keyboard.setKeyWatch(this);
    }
    platform_.keyboard.pumpInput();
    serviceTermination();
    adoptResize();
    serviceRequests();
    // A key lifts the pause through onKeyPress and the toggle in serviceRequests; a termination
    // signal ends the run even here.
    while (state.paused) {
        console_.beforeWait();
        platform_.keyboard.waitForInput();
        platform_.keyboard.pumpInput();
        serviceTermination();
        adoptResize();
        serviceRequests();
    }
    if (state.breakPending) {
        state.breakPending = false;
        endOnBreak();
    }
}

void RunControl::adoptResize() {
    Screen& screen = platform_.screen;
    if (const auto size = screen.takeResize()) console_.adoptScreenSize(*size, screen.rowsCutAtResize());
}

void RunControl::serviceTermination() {
    if (const auto signal = platform_.process.terminationSignal()) endOnTermination(*signal);
}

void RunControl::endOnBreak() {
    platform_.keyboard.discardTypeahead();
    console_.writeStandardOutput("*Break*");
    trap_.errorNumber = error::breakEnd;
    exitProgram(0);
}

void RunControl::endProgram(int status) {
    // With error number 0, exitProcessing does not wait for a key.
    trap_.errorNumber = 0;
    exitProgram(status);
}

int RunControl::finishProgram() {
    trap_.errorNumber = 0;
    return exitProcessing(0);
}

void RunControl::waitForKeyPress() {
    Keyboard& keyboard = platform_.keyboard;
    keyboard.pumpInput();
    while (!keyboard.keyWaiting()) {
        // A signal here throws ProgramEnd, which exitProcessing's catch does not take, so the
        // platform is given back once only.
        serviceTermination();
        adoptResize();
        console_.beforeWait();
        keyboard.waitForInput();
        keyboard.pumpInput();
    }
    keyboard.readKey();
}

void RunControl::exitProgram(int status) { throw ProgramEnd{exitProcessing(status)}; }

int RunControl::exitProcessing(int status) {
    trap_.switchedOn = false;
    // Nothing raised from here on is trapped: a failing output only marks the status.
    try {
        if (trap_.errorNumber != 0 && !console_.state.routing.inputRedirected &&
            !console_.state.routing.outputRedirected) {
            console_.writeStandardOutput("\r\n");
            console_.writeStandardOutput(pressAnyKey);
            console_.beforeWait();
            platform_.process.shortDelay();
            // Keys typed before the message must not answer it.
            platform_.keyboard.discardTypeahead();
            waitForKeyPress();
            platform_.keyboard.discardTypeahead();
            console_.writeStandardOutput("\r\n");
        }
        console_.flushOutput();
    } catch (const RaisedError&) {
        // Failed output turns even a status of 0 into 255, and the platform is still given back.
        status = 255;
    }
    giveBackPlatform();
    state.exitStatus = static_cast<uint8_t>(status);
    return state.exitStatus;
}

void RunControl::giveBackPlatform() {
    console_.consoleFinish();
    platform_.keyboard.setKeyWatch(nullptr);
    watchInstalled_ = false;
    platform_.pc.setBreakChecking(state.breakCheckingAtStart);
    platform_.pc.restoreCtrlCHandler();
}

void RunControl::endOnTermination(int signal) {
    trap_.switchedOn = false;
    // The signal decides the status, so a failed flush is ignored: signal 15 gives 143 either way.
    try {
        console_.flushOutput();
    } catch (const RaisedError&) {}
    giveBackPlatform();
    throw ProgramEnd{128 + signal};
}

}  // namespace velmorique
