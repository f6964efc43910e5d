#pragma once
// The bit pattern formatter: value's sixteen low bits as two groups of eight digits.
#include <cstddef>

#include "program/program_state.h"

namespace velmorique {

// The result line's length: two groups of eight digits and the blank between them.
inline constexpr std::size_t resultLineLength = 17;

// Leaves the resultLineLength characters' line in state.resultText, and mask, bitIndex and bitsText as the
// steps leave them. No check point stands among its steps: they work only on the state in
// memory (program_driver.cpp says why that cannot be seen).
void formatBits(ProgramState& state);

}  // namespace velmorique
