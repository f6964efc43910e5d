#pragma once
// The line editor: one entry typed and edited in place, or read from redirected input.
#include <array>
#include <cstdint>

#include "console/console.h"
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

// A key as the editor receives it: editCode 0 stores the character.
struct EditKey {
    uint8_t character = 0;
    uint8_t editCode = 0;
};

namespace editCode {
inline constexpr uint8_t previousWord = 0x02;
inline constexpr uint8_t breakKey = 0x03;
inline constexpr uint8_t eraseToEnd = 0x05;
inline constexpr uint8_t nextWord = 0x06;
inline constexpr uint8_t backspace = 0x08;
inline constexpr uint8_t tab = 0x09;
inline constexpr uint8_t lineFeed = 0x0A;
inline constexpr uint8_t home = 0x0B;
inline constexpr uint8_t enter = 0x0D;
inline constexpr uint8_t end = 0x0E;
inline constexpr uint8_t zeroByte = 0x10;
inline constexpr uint8_t switchInsert = 0x12;
inline constexpr uint8_t switchKeyLabels = 0x14;
inline constexpr uint8_t eraseEntry = 0x15;
inline constexpr uint8_t right = 0x1C;
inline constexpr uint8_t left = 0x1D;
inline constexpr uint8_t firstFunctionKey = 0x20;
inline constexpr uint8_t lastFunctionKey = 0x2B;
inline constexpr uint8_t deleteKey = 0x7F;
inline constexpr uint8_t otherExtended = 0x80;
}  // namespace editCode

// The control-character table: 0 keeps the character, else its edit code.
uint8_t controlEditCode(uint8_t character);
// The extended-key table, by scan code; 80h for a key without a code of its own.
uint8_t extendedEditCode(uint8_t scanCode);
// A BIOS key as the editor reads it; extendedServices: E0h/F0h prefixes mark extended keys.
// A character below 20h with scan code 0 is a glyph typed as text, never a control.
EditKey translateBiosKey(BiosKey key, bool extendedServices);

// Runs the editor on a fresh record (as a LineEditor is constructed) until the entry is finished.
void editLine(LineEditor& editor, Console& console, Platform& platform, RunHooks& run);

}  // namespace velmorique
