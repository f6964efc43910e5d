#pragma once
// One run of the program on a platform: owns every record of the run.
#include "console/console.h"
#include "platform/platform.h"
#include "program/error_trap.h"
#include "program/program_driver.h"
#include "program/run_control.h"

namespace velmorique {

class Program {
public:
    explicit Program(const Platform& platform)
        : console_(platform), run_(platform, console_, trap_), driver_(platform, console_, trap_, run_) {}

    // Runs to the end and returns the exit status.
    int run();

    const ProgramState& programState() const { return driver_.state; }
    const ConsoleState& consoleState() const { return console_.state; }

private:
    TrapState trap_;
    Console console_;
    RunControl run_;
    ProgramDriver driver_;
};

}  // namespace velmorique
