#pragma once
// Shared by the whole-program fuzz targets: run to one of the defined ends, or abort.
#include <cstdlib>

#include "platform/sim/sim_platform.h"
#include "program/program.h"

namespace velmorique::fuzz {

// A defined end: a status the program gives, or a wait for input the script lacks
// (a real run would wait there for the user).
inline void runToADefinedEnd(SimPlatform& sim) {
    try {
        const int status = Program(sim.platform()).run();
        if (status != 0 && status != 255 && status < 128) std::abort();
    } catch (const SimInputExhausted&) {}
    if (sim.cursorRow() < 1 || sim.cursorRow() > sim.rows() || sim.cursorColumn() < 1 ||
        sim.cursorColumn() > sim.columns())
        std::abort();
}

}  // namespace velmorique::fuzz
