#pragma once
// Coloured text output: colours, whole lines, the character writer that sends each byte to
// the screen, the printer or a redirected output, the key label line, and the screen at
// start and end.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "console/console_state.h"
#include "console/display_adapter.h"
#include "console/redirected_writer.h"
#include "console/screen_writer.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "platform/platform.h"

namespace velmorique {

class Console {
public:
    explicit Console(const Platform& platform)
        : platform_(platform),
          screen_(state, platform.screen),
          redirected_(state.position, platform.outputBlock, platform.handles) {}

    ConsoleState state;

    void consoleStart();
    // Up to three values (foreground, background, border); a fourth is the error of a
    // value after the border. Raises 5 and changes nothing on a bad value.
    void setColour(std::initializer_list<std::optional<int>> values);
    void setColour(int foreground, int background) {
        prepareScreenForColours();
        if (!colourFits(foreground, 0) || !colourFits(background, 1)) raiseError(error::illegalFunctionCall);
        applyColours(static_cast<uint8_t>(foreground), static_cast<uint8_t>(background), state.colours.border);
    }
    // Whether a colour set shows by itself, without a cell written in it: the older adapters
    // set the border with the colours.
    bool coloursShowOnBorder() const { return setsBorderWithColours(state.display.adapter); }
    void printLine(const Text& text);
    // printLine(text) and then printLine of the empty text, for a text its caller knows to
    // hold no byte below 14 (no tab, no line end), when the output is redirected and both go
    // into the output block with a byte to spare, as one append: no hand-over falls among
    // their bytes or after them, so nothing done between the two lines that leaves the block
    // alone (a colour set) can be told from done after both. Returns false, having written
    // nothing, otherwise.
    bool printPlainLineAndEmptyLine(std::string_view text) {
        if (!state.routing.outputRedirected) return false;
        const uint8_t column = state.position.fileColumn;
        if (column != 1 && !fitsFrom(column, text.size())) return false;
        return redirected_.putPlainTextAndLineEnds(text, 2, 1);
    }
    void putText(std::string_view text) {
        if (state.routing.outputRedirected) return redirected_.putText(text);
        putTextOnScreen(text);
    }
    // putText(text) for a text its caller knows to hold no byte below 14.
    void putPlainText(std::string_view text) {
        if (state.routing.outputRedirected) return redirected_.putPlainText(text);
        putTextOnScreen(text);
    }
    void putChar(uint8_t c) {
        if (state.routing.outputRedirected) return redirected_.putChar(c);
        putCharToScreenAndPrinter(c);
    }
    // The screen only: never the printer or a redirected output.
    void putScreenChar(uint8_t c);
    // putChar as if standard output were the console: the screen, and the printer echo.
    void putCharToScreenAndPrinter(uint8_t c);
    void newLine() {
        if (state.routing.outputRedirected) return redirected_.putLineEnd();
        putCharToScreenAndPrinter('\r');
    }
    // putText(text), then newLine(), for a text its caller knows to hold no byte below 14;
    // in one append where the redirected writer can.
    void putPlainTextAndNewLine(std::string_view text) {
        if (state.routing.outputRedirected && redirected_.putPlainTextAndLineEnds(text, 1, 0)) return;
        putText(text);
        newLine();
    }
    void consoleBeep();
    void showKeyLabels();
    void consoleFinish();

    // Bytes through the system's standard output rather than the character writer, as it
    // writes them: on the screen as a teletype shows them, else into the redirected output
    // unchanged. "*Break*", the untrapped report and the key-wait texts go this way.
    void writeStandardOutput(std::string_view bytes);
    // Hands the redirected output's block to the system; raises the device error on failure.
    void flushOutput() {
        if (state.routing.outputRedirected) redirected_.flush();
    }
    // Everything written so far reaches its device: the program is about to wait.
    void beforeWait() {
        flushOutput();
        if (state.display.screenPrepared) screen_.flush();
    }
    // Takes up a changed terminal size, with the rows the display cut from its top.
    void adoptScreenSize(ScreenSize size, uint8_t rowsCut);

    // Cursor services for the line editor.
    void stepLeft();
    bool pendingWrap() const { return screen_.pendingWrap(); }
    void showCursor(CursorShape shape);
    void hideCursor() { screen_.hideCursor(); }

private:
    // The largest foreground, background and border, in the order setColour takes them.
    static constexpr std::array<int, 3> colourLimits{31, 15, 15};
    static bool colourFits(int value, std::size_t position) { return value >= 0 && value <= colourLimits[position]; }
    static uint8_t attributeOf(uint8_t foreground, uint8_t background) {
        return Attribute::of(foreground, background, foreground >= 16).byte;
    }

    // printLine's rule: a text fits the line from column when it is no longer than what is
    // left of the screen's width; one that does not starts on a new line, unless at column 1.
    bool fitsFrom(uint8_t column, std::size_t length) const {
        const int room = state.screen.screenColumns - static_cast<uint8_t>(column - 1);
        return length < 256 && room >= 0 && static_cast<int>(length) <= room;
    }

    // The screen is prepared at the first setColour, or at its first use; a redirected output
    // leaves it to its first use, so a screen the program never writes is never touched.
    void prepareScreenForColours() {
        if (!state.display.screenPrepared && !state.routing.outputRedirected) prepareScreen();
    }
    void prepareScreenForUse() {
        if (!state.display.screenPrepared) prepareScreen();
    }
    void prepareScreen();
    void takeCursorAtStart();
    void applyColours(uint8_t foreground, uint8_t background, uint8_t border) {
        ColourState& colours = state.colours;
        const DisplayAtStart& display = state.display;
        background = shownBackground(display.adapter, display.monochromeDisplay, foreground, background);
        colours.foreground = foreground;
        colours.background = background;
        colours.attribute = attributeOf(foreground, background);
        colours.border = border;
        if (setsBorderWithColours(display.adapter)) platform_.pc.setBorder(borderRegister(border, background));
    }
    void putTextOnScreen(std::string_view text);
    void echoToPrinter(uint8_t c);
    // Blanks, each put as the tab byte was, to the next tab column or the pending wrap.
    template <class PutBlank>
    void writeTab(PutBlank putBlank) {
        do {
            putBlank();
        } while ((state.position.cursorColumn - 1) % 8 != 0 && !pendingWrap());
    }
    void formFeed();

    Platform platform_;
    ScreenWriter screen_;
    RedirectedWriter redirected_;
};

}  // namespace velmorique
