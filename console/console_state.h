#pragma once
// The console's one program-wide record, in the groups its operations work on.
#include <cstdint>

#include "platform/pc_services.h"
#include "platform/screen.h"

namespace velmorique {

// The widest screen the 8-bit cursor column can serve: the pending-wrap state is one past it.
inline constexpr uint8_t maxScreenColumns = 254;

// The text screen as the console lays it out; the last row lies outside the viewport.
struct ScreenLayout {
    uint8_t screenColumns = 80;
    uint8_t screenRows = 25;
    uint8_t viewTop = 1;
    uint8_t viewBottom = 24;
    bool keyLabelsShown = false;
    bool operator==(const ScreenLayout&) const = default;
};

// Where output stands, on the screen and in a redirected output.
struct OutputPosition {
    uint8_t cursorRow = 1;
    uint8_t cursorColumn = 1;  // screenColumns + 1 is the pending-wrap state
    uint8_t fileColumn = 1;    // wraps past 255
    bool operator==(const OutputPosition&) const = default;
};

struct ColourState {
    uint8_t foreground = 7;
    uint8_t background = 0;
    uint8_t border = 0;
    uint8_t attribute = 0x07;
    bool operator==(const ColourState&) const = default;
};

// Where output goes, besides or instead of the screen.
struct OutputRouting {
    bool outputRedirected = false;  // fixed at start
    bool inputRedirected = false;   // fixed at start
    bool printerEcho = false;
    bool operator==(const OutputRouting&) const = default;
};

// The display as found at start, for consoleFinish, and its preparation on first use.
struct DisplayAtStart {
    uint8_t startMode = 3;
    uint8_t startPage = 0;
    CursorShape startCursorShape{};
    AdapterClass adapter = AdapterClass::none;
    bool monochromeDisplay = false;
    uint8_t chosenMode = 3;
    bool screenPrepared = false;
    bool scrollPending = false;
    bool layoutChangePending = false;
    bool operator==(const DisplayAtStart&) const = default;
};

struct ConsoleState {
    ScreenLayout screen;
    OutputPosition position;
    ColourState colours;
    OutputRouting routing;
    DisplayAtStart display;
    bool operator==(const ConsoleState&) const = default;
};

}  // namespace velmorique
