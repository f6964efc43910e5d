/*
 * Runs the program from start-up on a fresh state; the status arrives as a thrown ProgramEnd.
 */
#include "converter/program.h"

#include "converter/errors.h"

namespace velmorique {

int Program::run() {
    try {
        run_.startUp();
        driver_.state = ProgramState{};
        driver_.runDriver();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace velmorique
