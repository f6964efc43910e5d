#pragma once
// The console's one program-wide record.
#include <cstdint>

#include "platform/platform.h"

namespace velmorique {

// The widest screen the 8-bit cursor column can serve: the pending-wrap state is one past it.
inline constexpr uint8_t maxScreenColumns = 254;

struct ConsoleState {
    uint8_t screenColumns = 80;
    uint8_t screenRows = 25;
    uint8_t viewTop = 1;
    uint8_t viewBottom = 24;
    uint8_t cursorRow = 1;
    uint8_t cursorColumn = 1;  // screenColumns + 1 is the pending-wrap state
    uint8_t foreground = 7;
    uint8_t background = 0;
    uint8_t border = 0;
    uint8_t attribute = 0x07;
    uint8_t fileColumn = 1;  // wraps past 255
    bool outputRedirected = false;
    bool inputRedirected = false;
    bool printerEcho = false;
    bool keyLabelsShown = false;
    bool screenPrepared = false;
    bool scrollPending = false;
    bool layoutChangePending = false;

    // Found at start, for consoleFinish.
    uint8_t startMode = 3;
    uint8_t startPage = 0;
    CursorShape startCursorShape{};
    AdapterClass adapter = AdapterClass::vga;
    bool monochromeDisplay = false;
    uint8_t chosenMode = 3;

    bool operator==(const ConsoleState&) const = default;
};

}  // namespace velmorique
