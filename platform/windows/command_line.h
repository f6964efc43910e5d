#pragma once
// The command-line tail from the command line as Windows keeps it: everything after the
// program's name, as typed (the shell has taken its redirections out already), in code
// page 437 bytes.
#include <string>
#include <string_view>

namespace velmorique {

// The name ends at the first blank or tab outside double quotes; the quotes only group.
// A character without a code page 437 byte becomes '?', as on the other back ends.
std::string commandTailOf(std::u16string_view commandLine);

}  // namespace velmorique
