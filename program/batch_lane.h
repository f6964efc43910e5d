#pragma once
// The batch lane: a faster way through one interactive cycle for the plainest entries of
// a redirected run, giving exactly the bytes, state and input offset of the ordinary way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "platform/platform.h"
#include "program/program_state.h"

namespace velmorique {

// A whole buffered line that the lane can take: line feeds, blanks, an optional sign, one
// to ten digits, blanks and the CR, with the integer in the 32-bit range.
struct PlainIntegerLine {
    std::size_t length;      // every byte of the line, its CR included
    std::string_view entry;  // what the editor stores: the line without its line feeds and CR
    std::string_view field;  // the entry without its blanks
    int32_t value;
};
std::optional<PlainIntegerLine> matchPlainIntegerLine(std::string_view buffered);

// Runs steps 5 to 9 of one cycle when the lane applies, and says whether it did.
bool runBatchCycle(Console& console, Platform& platform, ProgramState& state);

}  // namespace velmorique
