#pragma once
// The console's writer on the screen: glyphs in the attribute in force, the bytes that move
// the cursor, the wrap at the right edge, the scroll of the viewport, and the hardware
// cursor. It never decides whether a byte goes to the screen; the console does.
#include <cstdint>
#include <string_view>

#include "console/console_state.h"
#include "platform/screen.h"

namespace velmorique {

class ScreenWriter {
public:
    ScreenWriter(ConsoleState& state, Screen& screen) : state_(state), screen_(screen) {}

    // Whether the byte moves the cursor (LF, VT, CR, 28 to 31) rather than showing a glyph.
    static bool movesCursor(uint8_t c);
    // A glyph, or one of the bytes that move the cursor.
    void write(uint8_t c);
    // Glyphs only: runs that fit on the row go out in one pass.
    void writeGlyphs(std::string_view glyphs);
    // As the system's teletype writes: CR to column 1, LF a new row, every other byte a glyph.
    void writeTeletype(uint8_t c);
    void newRow();
    void toViewTop();
    void blankRow(uint8_t row, uint8_t fromColumn);
    void clearViewport();
    void writeLastRow(std::string_view text);  // the whole last row, the cursor kept
    void scrollViewport() {
        screen_.scrollUp(state_.screen.viewTop, state_.screen.viewBottom, state_.colours.attribute);
    }

    bool pendingWrap() const { return state_.position.cursorColumn > state_.screen.screenColumns; }
    // One place left; from column 1 to the last column of the row above. Nothing scrolls.
    void stepLeft();
    void showCursor(CursorShape shape);
    void hideCursor();
    void storeCursor() { screen_.placeCursor(state_.position.cursorRow, state_.position.cursorColumn); }
    void flush() { screen_.flush(); }

private:
    void writeGlyph(uint8_t c);
    void cursorRightOne();
    void cursorLeftOne();
    bool mayMoveUp() const;
    bool mayMoveDown() const;
    void hideForOutput();

    ConsoleState& state_;
    Screen& screen_;
    bool hiddenForOutput_ = false;
};

}  // namespace velmorique
