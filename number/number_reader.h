#pragma once
// The decimal text reader: an entry's text to a double, and that double to 32 bits.
#include <cstdint>

#include "foundation/text.h"

namespace velmorique {

// Reads the number at the start of the text; raises 6 (too large) or 13 (a suffix
// that does not suit the number). A text without a number gives 0.
double readNumber(const Text& text);

// Rounds to the nearest integer, ties to even; raises 6 outside the 32-bit range.
int32_t toLong32(double x);

}  // namespace velmorique
