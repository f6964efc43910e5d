#pragma once
// Coloured text output: colours, whole lines, the character writer with its control
// characters, wrap and scroll, the key label line, and the screen at start and end.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_state.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "platform/platform.h"

namespace velmorique {

// The error a failed device write or read raises, tested in the table's order.
uint16_t deviceError(DeviceCondition condition);

class Console {
public:
    explicit Console(Platform& platform) : platform_(platform) {}

    ConsoleState state;

    void consoleStart();
    // Up to three values (foreground, background, border); a fourth is the error of a
    // value after the border. Raises 5 and changes nothing on a bad value.
    void setColour(std::initializer_list<std::optional<int>> values);
    // Inline: the cycle changes colours twice with every result, each time to constants.
    void setColour(int foreground, int background) {
        prepareScreen();
        if (!colourFits(foreground, 0) || !colourFits(background, 1)) raiseError(error::illegalFunctionCall);
        applyColours(static_cast<uint8_t>(foreground), static_cast<uint8_t>(background), state.border);
    }
    void printLine(const Text& text);
    void putText(std::string_view text) {
        if (state.outputRedirected) return putRedirectedText(text);
        putScreenText(text);
    }
    void putChar(uint8_t c) {
        if (state.outputRedirected) return putRedirectedChar(c);
        putCharOnScreenAndPrinter(c);
    }
    void putScreenChar(uint8_t c);
    // putChar as if standard output were the console: the screen, and the printer echo.
    void putCharOnScreen(uint8_t c);
    void newLine() { putChar('\r'); }
    void consoleBeep();
    void showKeyLabels();
    void consoleFinish();

    // Writes through the operating system's standard output, not the character writer:
    // "*Break*", the untrapped report and the key-wait texts.
    void writeStandardOutput(std::string_view bytes);
    // Hands the output block to the system; raises the device error on failure.
    void flushOutput();
    // Picks up a changed terminal size.
    void adoptScreenSize(ScreenSize size);

    // Cursor services for the line editor.
    void stepLeft();
    bool pendingWrap() const { return state.cursorColumn > state.screenColumns; }
    void showCursor(CursorShape shape);
    void hideCursor();
    void endOperation() { platform_.flushScreen(); }

private:
    // The largest foreground, background and border, in the order setColour takes them.
    static constexpr std::array<int, 3> colourLimits{31, 15, 15};
    static bool colourFits(int value, std::size_t position) { return value >= 0 && value <= colourLimits[position]; }
    static uint8_t attributeOf(uint8_t foreground, uint8_t background) {
        return static_cast<uint8_t>((foreground & 15) | ((background & 7) << 4) | (foreground >= 16 ? 0x80 : 0));
    }
    static bool olderDisplayClass(AdapterClass adapter) {
        return adapter == AdapterClass::monochrome || adapter == AdapterClass::cga;
    }

    void prepareScreen() {
        if (!state.screenPrepared) prepareScreenFirst();
    }
    void prepareScreenFirst();
    void applyColours(uint8_t foreground, uint8_t background, uint8_t border) {
        if (state.adapter == AdapterClass::ega && state.monochromeDisplay) {
            const bool reverseVideo = (background & 7) == 7 && (foreground & 7) == 0;
            if (!reverseVideo) background = 0;
        }
        state.foreground = foreground;
        state.background = background;
        state.attribute = attributeOf(foreground, background);
        state.border = border;
        if (olderDisplayClass(state.adapter))
            platform_.setBorder(static_cast<uint8_t>(border + (background >= 8 ? 16 : 0)));
    }
    void putRedirectedText(std::string_view text);
    // One at a time, out of the line above, so its common case keeps a short entry and exit.
    [[gnu::noinline]] void putRedirectedChars(std::string_view text);
    void putScreenText(std::string_view text);
    void putRedirectedChar(uint8_t c) {
        advanceFileColumn(c);
        if (c == '\r' || c == '\n') emitRedirected('\r');
        emitRedirected(c == '\r' ? '\n' : static_cast<char>(c));
    }
    void putCharOnScreenAndPrinter(uint8_t c);
    void emitRedirected(char byte) {
        OutputBlock& block = platform_.standardOutputBlock();
        *block.used++ = byte;
        if (block.full()) flushOutput();
    }
    void advanceFileColumn(uint8_t c) {
        if (c == '\t')
            state.fileColumn = static_cast<uint8_t>(((state.fileColumn - 1) / 8 + 1) * 8 + 1);
        else if (c >= 10 && c <= 13)
            state.fileColumn = 1;
        else
            ++state.fileColumn;
    }
    void writeToScreen(uint8_t c);
    void writeGlyph(uint8_t c);
    void writeControl(uint8_t c);
    void writeTab();
    void toViewTop();
    void cursorRightOne();
    void cursorLeftOne();
    void newRow();
    void clearViewport();
    void storeCursor();
    void hideCursorForOutput();
    void blankRow(uint8_t row, uint8_t fromColumn);
    bool mayMoveUp() const;
    bool mayMoveDown() const;
    bool isControl(uint8_t c) const;
    void writeTtyByte(uint8_t c);

    Platform& platform_;
    bool cursorHiddenForOutput_ = false;
};

}  // namespace velmorique
