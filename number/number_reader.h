#pragma once
// The number reader: an entry's text to its 32-bit value, and the two steps that define it.
#include <cstdint>

#include "foundation/text.h"

namespace velmorique {

// The front door: toLong32(readNumber(text)), the same value or the same error raised for
// every text. Short plain numbers, nearly every entry, take a shortcut in exact integers
// (short_decimal.cpp); every other text takes the plain way through the two steps below.
int32_t readLong32(const Text& text);

// Reads the number at the start of the text; raises 6 (too large) or 13 (a suffix
// that does not suit the number). A text without a number gives 0.
double readNumber(const Text& text);

// Rounds to the nearest integer, ties to even; raises 6 outside the 32-bit range.
int32_t toLong32(double x);

}  // namespace velmorique
