#pragma once
// The bit pattern formatter: value's sixteen low bits as two groups of eight digits.
#include "foundation/run_hooks.h"
#include "program/program_state.h"

namespace velmorique {

// Leaves the 17-character line in state.resultText; a check point precedes each step.
void formatBits(ProgramState& state, RunHooks& run);

}  // namespace velmorique
