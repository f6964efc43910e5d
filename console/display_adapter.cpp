/*
 * Settles the console's text layout from the display found: a size its adapter class supports is
 * kept, and another falls back to 25 rows of 80 or 40 columns. The same mode numbers pick the
 * cursor shape where the one found was hidden.
 */
#include "console/display_adapter.h"

#include <algorithm>

#include "console/console_state.h"

namespace velmorique {

namespace {

constexpr uint8_t modeText40 = 1;
constexpr uint8_t modeText80 = 3;
constexpr uint8_t modeMonochrome = 7;

bool adoptedUnchanged(const DisplayState& found, ScreenSize size) {
    if (found.adapter == AdapterClass::none) return true;
    if (!found.textMode || (size.columns != 40 && size.columns != 80)) return false;
    switch (size.rows) {
        case 25: return true;
        case 43: return found.adapter == AdapterClass::ega || found.adapter == AdapterClass::vga;
        case 50: return found.adapter == AdapterClass::vga;
        default: return false;
    }
}

}  // namespace

ChosenLayout chooseLayout(const DisplayState& found, ScreenSize size) {
    const uint8_t rows = size.rows == 0 ? 25 : size.rows;  // a display that reports no rows has 25
    // Without an adapter a width of any value gets here, so the clamp matters: 255 columns become
    // 254, which leaves 255 for the pending wrap in the 8-bit cursor column.
    if (adoptedUnchanged(found, {rows, size.columns}))
        return {std::max<uint8_t>(rows, 1), std::clamp<uint8_t>(size.columns, 1, maxScreenColumns), found.mode, false};
    // A VGA showing 132 by 43 fails on its width and becomes 80 by 25, in mode 3 or, with a
    // monochrome display, 7.
    const uint8_t mode = size.columns == 40 ? modeText40 : found.monochromeDisplay ? modeMonochrome : modeText80;
    return {25, static_cast<uint8_t>(size.columns == 40 ? 40 : 80), mode, true};
}

bool hasPaletteRegisters(AdapterClass adapter) { return adapter == AdapterClass::ega || adapter == AdapterClass::vga; }

CursorShape restingCursorShape(CursorShape found, uint8_t chosenMode, uint8_t screenRows) {
    if (!found.hidden()) return found;
    const bool monochrome25 = chosenMode == modeMonochrome && screenRows == 25;
    return monochrome25 ? CursorShape{12, 12} : CursorShape{7, 7};
}

}  // namespace velmorique
