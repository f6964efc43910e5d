#pragma once
// A name that comes from outside (a file name from the environment), as a message shows it:
// in single quotes as a shell reads them back, each control byte, and each byte that is no
// part of valid UTF-8, written out as $'\ooo' outside the quotes, so that nothing in the
// name can act on the terminal the message lands on.
#include <string>
#include <string_view>

namespace velmorique {

std::string quotedName(std::string_view name);

}  // namespace velmorique
