#pragma once
// The bit pattern formatter: value's sixteen low bits as two groups of eight digits.
#include "foundation/run_hooks.h"
#include "program/program_state.h"

namespace velmorique {

// Leaves the 17-character line in state.resultText; a check point precedes each step.
void formatBits(ProgramState& state, RunHooks& run);

// The state formatBits leaves, computed at once: for a run with nothing at its check points.
void formatBitsAtOnce(ProgramState& state);

}  // namespace velmorique
