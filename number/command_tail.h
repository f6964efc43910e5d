#pragma once
// The command-line tail as the program reads it: blanks skipped, copied to the first 00h
// or 0Dh, a-z upper-cased; and the trims that leave the one number to convert.
#include <string_view>

#include "foundation/text.h"

namespace velmorique {

Text commandTail(std::string_view tail);
Text trimTrailingBlanks(const Text& text);
Text trimLeadingBlanks(const Text& text);

}  // namespace velmorique
