#pragma once
// Prompted line input: the prompt, one edited line, and exactly one text field from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/line_editor.h"
#include "foundation/run_hooks.h"
#include "foundation/text.h"

namespace velmorique {

struct TextField {
    std::string_view text;
    uint8_t next = 0;          // the character after the field: a comma, the zero byte or any other
    std::size_t position = 0;  // the position after that character
};

// line holds length bytes and a zero byte behind them (the editor's buffer); position is
// at most length.
TextField scanTextField(const uint8_t* line, std::size_t length, std::size_t position);

// Leaves the field of the first well-formed line in entry, in entry's own storage, and
// answers other lines with "Redo from start". entry changes only when a line is accepted.
// The prompt holds no byte below 14 (no tab, no line end).
void promptLine(std::string_view prompt, Text& entry, Console& console, const Platform& platform, RunHooks& run);

}  // namespace velmorique
