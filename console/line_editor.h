#pragma once
// The line editor: one entry typed and edited in place, or read from redirected input.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/editing_keys.h"
#include "foundation/run_hooks.h"
#include "platform/platform.h"

namespace velmorique {

struct LineEditor {
    static constexpr uint16_t maxLength = 255;
    static constexpr uint8_t typeaheadSize = 16;

    // Only the characters and the zero byte behind them are ever read, so a fresh record
    // sets that one byte rather than all 256.
    LineEditor() { buffer[0] = 0; }

    std::array<uint8_t, 256> buffer;
    uint16_t length = 0;
    uint16_t cursorIndex = 0;
    uint16_t repaintFrom = 0;
    uint16_t oldCursor = 0;
    uint16_t oldLength = 0;
    bool insertMode = false;
    bool finished = false;
    std::array<uint8_t, typeaheadSize> typeahead;  // the first typeaheadCount bytes
    uint8_t typeaheadCount = 0;
};

// A key as the editor receives it: EditCode store (0) stores the character.
struct EditKey {
    uint8_t character = 0;
    uint8_t editCode = 0;
};

// A BIOS key as the editor reads it; extendedServices: E0h/F0h prefixes mark extended keys.
// A character below 20h with scan code 0 is a glyph typed as text, never a control.
EditKey translateBiosKey(BiosKey key, bool extendedServices);

// Runs the editor on a fresh record (as a LineEditor is constructed) until the entry is
// finished, and echoes it.
void editLine(LineEditor& editor, Console& console, const Platform& platform, RunHooks& run);

// A line its input held whole, in the input's read-ahead storage, which holds it until the
// run next asks for input; oneField when the prompt's scan would find it one field: no
// comma, no blank or quote at its start, no blank at its end.
struct WholeLine {
    std::string_view line;
    bool oneField;
};

// What editLine gives a fresh record, where no screen shows the editing, when the input's
// read-ahead already holds a plain line: no byte below 20h, at most 255 of them, then CR
// (after the LF that ends the last line, if it is there). The line is consumed and left to
// be echoed by the caller. Nothing otherwise (nothing consumed): a line the read-ahead block
// cuts, an editing byte, a long line, a pipe that gives a byte at a time go to editLine.
std::optional<WholeLine> takeWholeLine(const Platform& platform, RunHooks& run);

}  // namespace velmorique
