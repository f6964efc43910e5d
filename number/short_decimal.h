#pragma once
// An entry's text to its 32-bit value in one call.
#include <cstdint>

#include "foundation/text.h"

namespace velmorique {

// toLong32(readNumber(text)): the same value, or the same error raised, for every text.
int32_t readLong32(const Text& text);

}  // namespace velmorique
