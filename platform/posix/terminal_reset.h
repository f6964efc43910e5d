#pragma once
// The bytes that give a terminal back as it is usually found: scrolling region reset,
// autowrap on, the terminal's own cursor shape, cursor shown, colours reset. The renderer
// ends with them, and the fatal-signal handler writes them with async-signal-safe calls.
#include <string_view>

namespace velmorique {

inline constexpr std::string_view terminalReset = "\x1b[r\x1b[?7h\x1b[0 q\x1b[?25h\x1b[0m";

}  // namespace velmorique
