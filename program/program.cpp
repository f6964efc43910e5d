/*
 * Runs start-up, then the driver on fresh state; ProgramEnd becomes the exit status.
 */
#include "program/program.h"

#include "foundation/errors.h"

namespace velmorique {

int Program::run() {
    try {
        run_.startUp();
        driver_.state = ProgramState{};
        return driver_.runDriver();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace velmorique
