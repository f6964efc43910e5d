#pragma once
// The bit pattern formatter: value's sixteen low bits as two groups of eight digits.
#include "program/program_state.h"

namespace velmorique {

// Leaves the 17-character line in state.resultText, and mask, bitIndex and bitsText as the
// steps leave them. No check point stands among its steps: they work only on the state in
// memory (program_driver.cpp says why that cannot be seen).
void formatBits(ProgramState& state);

}  // namespace velmorique
