#pragma once
// Run control: start-up, the keyboard watch, the check point and every end.
#include <cstdint>

#include "console/console.h"
#include "foundation/run_hooks.h"
#include "platform/platform.h"
#include "program/error_trap.h"

namespace velmorique {

struct RunState {
    bool breakRequested = false;
    bool pauseRequested = false;
    bool printerEchoToggleRequested = false;
    bool paused = false;
    bool breakPending = false;
    uint8_t exitStatus = 0;
    bool breakCheckingAtStart = false;
};

// What the watch does with a key press: which requests it sets and whether it swallows it.
struct WatchDecision {
    bool swallow = false;
    bool requestBreak = false;
    bool requestPause = false;
    bool requestPrinterEcho = false;
};
WatchDecision judgeKeyPress(const KeyPress& press, bool paused);

class RunControl : public RunHooks, private KeyWatch {
public:
    RunControl(const Platform& platform, Console& console, TrapState& trap)
        : RunHooks(platform.attention), platform_(platform), console_(console), trap_(trap) {
        platform_.attention.raise(Attention::request);  // the first check point installs the watch
    }

    RunState state;

    // Ends the program (ProgramEnd) when the platform's version is too old.
    void startUp();
    [[noreturn]] void endOnBreak() override;
    // Ends the run in order when a termination signal has arrived; otherwise returns.
    void serviceTermination();
    [[noreturn]] void endProgram(int status = 0);
    // The normal end, for the driver to return from the run with: endProgram's work without
    // the unwinding, since nothing is left to abandon. Gives the exit status.
    [[nodiscard]] int finishProgram();
    [[noreturn]] void exitProgram(int status);

private:
    void takeCheckpoint() override;
    bool onKeyPress(const KeyPress& press) override;
    void serviceRequests();
    // A changed screen size taken up, in every wait too: the screen is drawn again there.
    void adoptResize();
    void waitForKeyPress();
    void giveBackPlatform();
    // exitProgram's work; gives the exit status.
    int exitProcessing(int status);
    [[noreturn]] void endOnTermination(int signal);

    Platform platform_;
    Console& console_;
    TrapState& trap_;
    bool watchInstalled_ = false;
};

}  // namespace velmorique
