#pragma once
// The rules tied to the PC's display adapter classes: which layouts the console adopts as it
// finds them, the monochrome adaptation of the background, the border register and the palette,
// the cursor shape at rest. Without an adapter (AdapterClass::none) every size is adopted as
// it is and none of the rest applies.
#include <cstdint>

#include "platform/pc_services.h"
#include "platform/screen.h"

namespace velmorique {

struct ChosenLayout {
    uint8_t rows;
    uint8_t columns;
    uint8_t mode;
    bool changed;  // the display must be switched to it at the preparation
};

ChosenLayout chooseLayout(const DisplayState& found, ScreenSize size);

// The background that reaches the attribute: an EGA driving a monochrome display shows
// black unless the pair asks for reverse video.
inline uint8_t shownBackground(AdapterClass adapter, bool monochrome, uint8_t foreground, uint8_t background) {
    if (adapter != AdapterClass::ega || !monochrome) return background;
    const bool reverseVideo = (background & 7) == 7 && (foreground & 7) == 0;
    return reverseVideo ? background : 0;
}

// Whether the border is set at every setColour: the older display classes.
inline bool setsBorderWithColours(AdapterClass adapter) {
    return adapter == AdapterClass::monochrome || adapter == AdapterClass::cga;
}
// The value for the border register: the colour, plus 16 for a bright background.
inline uint8_t borderRegister(uint8_t border, uint8_t background) {
    return static_cast<uint8_t>(border + (background >= 8 ? 16 : 0));
}
// Whether the preparation loads the standard palette and a black border.
bool hasPaletteRegisters(AdapterClass adapter);

// The shape consoleFinish gives the cursor: the one found at start, or the standard
// underline where that one was hidden.
CursorShape restingCursorShape(CursorShape found, uint8_t chosenMode, uint8_t screenRows);

}  // namespace velmorique
