/*
 * Routes the program's output to the redirected file, the screen or the printer, and takes the
 * screen from its state at start to its state at the end. consoleStart comes first and only
 * records what it finds and the layout chosen; prepareScreen later carries out the pending mode
 * change and scroll, and consoleFinish undoes the work only if that preparation took place. The
 * methods work together through the shared state, whose cursor position and viewport count rows
 * and columns from 1.
 */
#include "console/console.h"

#include <algorithm>
#include <string>

namespace velmorique {

namespace {

constexpr uint8_t bell = 7;
constexpr uint8_t tab = 9;
constexpr uint8_t formFeedByte = 12;

// The bytes that act on the screen rather than show a glyph.
bool actsOnScreen(uint8_t c) { return ScreenWriter::movesCursor(c) || c == bell || c == tab || c == formFeedByte; }

// The label line: each function key's number and its label (none has one) in 8 columns.
std::string keyLabelLine(uint8_t columns) {
    // On 80 columns this gives ten fields: "1" and seven blanks up to "10" and six, 80 characters
    // in all. Columns beyond a multiple of 8 get no field.
    std::string line;
    for (int key = 1; key <= columns / 8; ++key) {
        const std::string number = std::to_string(key);
        line += number;
        line.append(8 - number.size(), ' ');  // the empty label and one blank
    }
    return line;
}

}  // namespace

void Console::consoleStart() {
    state.routing.outputRedirected = !platform_.handles.isConsole(1);
    state.routing.inputRedirected = !platform_.handles.isConsole(0);
    const DisplayState found = platform_.pc.displayState();
    DisplayAtStart& display = state.display;
    display.startMode = found.mode;
    display.startPage = found.page;
    display.startCursorShape = found.cursorShape;
    display.adapter = found.adapter;
    display.monochromeDisplay = found.monochromeDisplay;
    const ChosenLayout layout = chooseLayout(found, platform_.screen.size());
    display.chosenMode = layout.mode;
    display.layoutChangePending = layout.changed;
    ScreenLayout& screen = state.screen;
    screen.screenColumns = layout.columns;
    screen.screenRows = layout.rows;
    // The last row is kept out of the viewport for the key labels: 25 rows give a viewport of 1 to
    // 24.
    screen.viewTop = 1;
    // A one-row screen keeps its only row as the viewport.
    screen.viewBottom = std::max<uint8_t>(screen.screenRows - 1, 1);
    state.colours = ColourState{};
}

// Where output starts: the cursor found, moved up from the last row with a scroll to come.
void Console::takeCursorAtStart() {
    OutputPosition& at = state.position;
    // With a mode change to come, output starts at the top left and the cursor found is not asked
    // for.
    if (state.display.layoutChangePending) {
        at.cursorRow = 1;
        at.cursorColumn = 1;
        return;
    }
    const CursorPosition found = platform_.screen.cursorAtStart();
    const ScreenLayout& screen = state.screen;
    at.cursorRow = std::clamp<uint8_t>(found.row, 1, screen.screenRows);
    at.cursorColumn = std::clamp<uint8_t>(found.column, 1, screen.screenColumns);
    // On 25 rows a cursor found on row 25 starts at 24, and prepareScreen scrolls the viewport to
    // make up for the step. A one-row screen has no row to move up to.
    if (at.cursorRow == screen.screenRows && screen.screenRows > 1) {
        at.cursorRow = screen.screenRows - 1;
        state.display.scrollPending = true;
    }
}

void Console::prepareScreen() {
    DisplayAtStart& display = state.display;
    display.screenPrepared = true;
    // Must precede the steps below: it reads the cursor before the mode can change, and it sets
    // the scrollPending they test.
    takeCursorAtStart();
    if (display.layoutChangePending) {
        platform_.pc.setVideoMode(display.chosenMode);
        screen_.hideCursor();
    }
    platform_.pc.selectPage(display.startPage);
    if (display.scrollPending) {
        display.scrollPending = false;
        screen_.scrollViewport();
    }
    if (hasPaletteRegisters(display.adapter)) {
        platform_.pc.loadStandardPalette();
        platform_.pc.setBorder(0);
    }
}

void Console::setColour(std::initializer_list<std::optional<int>> values) {
    prepareScreenForColours();
    // A missing value keeps the present colour, so {none, 1} changes only the background. Giving
    // no value, or more than three, is an error.
    const auto given = std::count_if(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
    if (given == 0 || values.size() > 3) raiseError(error::illegalFunctionCall);
    std::array<uint8_t, 3> chosen{state.colours.foreground, state.colours.background, state.colours.border};
    for (std::size_t i = 0; i < chosen.size() && i < values.size(); ++i) {
        const std::optional<int>& value = values.begin()[i];
        if (!value) continue;
        if (!colourFits(*value, i)) raiseError(error::illegalFunctionCall);
        chosen[i] = static_cast<uint8_t>(*value);
    }
    // Reached only when every given value fits, so an illegal one leaves the colours as they were.
    applyColours(chosen[0], chosen[1], chosen[2]);
}

void Console::printLine(const Text& text) {
    if (!state.routing.outputRedirected) prepareScreenForUse();  // the fit rule counts from the cursor
    const std::size_t length = text.length();
    const uint8_t column = state.routing.outputRedirected ? state.position.fileColumn : state.position.cursorColumn;
    // Text that does not fit the rest of the line starts on a new one. At column 1 it is written
    // where it is, however long, as a new line would gain nothing.
    if (column != 1 && !fitsFrom(column, length)) newLine();
    putText(text.view());
    newLine();
}

void Console::putTextOnScreen(std::string_view text) {
    // Runs of glyphs go to the screen writer whole; the printer echo and the bytes that
    // act take the way of putChar.
    prepareScreenForUse();
    // Without the echo, "AB\rC" goes out as the run "AB", the byte CR and the run "C". With it,
    // the run stays at 0 and each byte goes singly, so that the printer gets it too.
    while (!text.empty()) {
        std::size_t glyphs = 0;
        if (!state.routing.printerEcho)
            while (glyphs < text.size() && !actsOnScreen(static_cast<uint8_t>(text[glyphs]))) ++glyphs;
        if (glyphs == 0) {
            putCharToScreenAndPrinter(static_cast<uint8_t>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        screen_.writeGlyphs(text.substr(0, glyphs));
        text.remove_prefix(glyphs);
    }
}

void Console::putCharToScreenAndPrinter(uint8_t c) {
    // The printer comes first: if it fails, the error is raised before the byte reaches the
    // screen.
    if (state.routing.printerEcho) echoToPrinter(c);
    if (c == tab) return writeTab([this] { putCharToScreenAndPrinter(' '); });
    putScreenChar(c);
}

void Console::putScreenChar(uint8_t c) {
    prepareScreenForUse();
    switch (c) {
        case bell: return consoleBeep();
        // A tab from putCharToScreenAndPrinter is expanded there and does not get here; for other
        // callers the blanks go through putChar.
        case tab: return writeTab([this] { putChar(' '); });
        case formFeedByte: return formFeed();
        default: return screen_.write(c);
    }
}

void Console::echoToPrinter(uint8_t c) {
    const DeviceCondition failed = platform_.handles.writePrinter(c);
    if (failed != DeviceCondition::none) raiseError(deviceError(failed));
    // The printer gets a line feed after each carriage return, and that second write can fail and
    // raise an error of its own.
    if (c != '\r') return;
    const DeviceCondition lineFeed = platform_.handles.writePrinter('\n');
    if (lineFeed != DeviceCondition::none) raiseError(deviceError(lineFeed));
}

void Console::formFeed() {
    screen_.clearViewport();
    showKeyLabels();
    screen_.toViewTop();
    screen_.storeCursor();
}

void Console::consoleBeep() {
    if (state.routing.outputRedirected) return redirected_.writeBytes("\a");
    platform_.handles.writeOutputDevice("\a");
}

void Console::showKeyLabels() {
    // A one-row screen has no row to spare for labels, its only row being the viewport.
    if (!state.display.screenPrepared || state.screen.screenRows < 2) return;
    screen_.writeLastRow(state.screen.keyLabelsShown ? keyLabelLine(state.screen.screenColumns) : std::string());
}

void Console::consoleFinish() {
    DisplayAtStart& display = state.display;
    // If the screen was never prepared, there is nothing to undo.
    if (!display.screenPrepared) return;
    // prepareScreen leaves this flag set after switching the mode, so here it means that the mode
    // at start must be brought back. Clearing it earlier would leave the screen in the chosen
    // mode.
    if (display.layoutChangePending) {
        platform_.pc.setVideoMode(display.startMode);
        state.position.cursorRow = 1;
        state.position.cursorColumn = 1;
    }
    platform_.pc.selectPage(display.startPage);
    if (state.screen.keyLabelsShown) {
        // Cleared before the call, so that showKeyLabels writes an empty line over the labels.
        state.screen.keyLabelsShown = false;
        showKeyLabels();
    }
    screen_.showCursor(restingCursorShape(display.startCursorShape, display.chosenMode, state.screen.screenRows));
    screen_.flush();
}

void Console::writeStandardOutput(std::string_view bytes) {
    if (state.routing.outputRedirected) return redirected_.writeBytes(bytes);
    prepareScreenForUse();
    // These bytes take neither the tab expansion nor the printer echo of
    // putCharToScreenAndPrinter.
    for (const char c : bytes) screen_.writeTeletype(static_cast<uint8_t>(c));
}

void Console::adoptScreenSize(ScreenSize size, uint8_t rowsCut) {
    // A new size is taken only where no adapter was found; a size with a zero in it is ignored.
    if (state.display.adapter != AdapterClass::none || size.rows == 0 || size.columns == 0) return;
    ScreenLayout& screen = state.screen;
    const uint8_t oldLastRow = screen.screenRows;
    screen.screenRows = size.rows;
    screen.screenColumns = std::min(size.columns, maxScreenColumns);
    screen.viewBottom = std::max<uint8_t>(screen.screenRows - 1, 1);
    OutputPosition& at = state.position;
    // The cursor follows its text up by the rows cut: with 5 cut, row 20 becomes 15 and row 3
    // becomes 1. The next line then keeps it in the viewport, so on 10 rows 15 becomes 9.
    at.cursorRow = at.cursorRow > rowsCut ? static_cast<uint8_t>(at.cursorRow - rowsCut) : 1;
    at.cursorRow = std::min(at.cursorRow, screen.viewBottom);
    // The column may stand one past the last, 81 on 80 columns.
    at.cursorColumn = std::min<uint8_t>(at.cursorColumn, screen.screenColumns + 1);
    // Before preparation only the numbers change; prepareScreen later takes the cursor afresh
    // within the new size.
    if (!state.display.screenPrepared) return;
    if (screen.keyLabelsShown) {
        // The old last row held the labels; on a taller screen it is a row of the viewport now.
        if (oldLastRow < screen.screenRows) screen_.blankRow(oldLastRow, 1);
        showKeyLabels();
    }
    screen_.storeCursor();
}

void Console::stepLeft() {
    prepareScreenForUse();
    screen_.stepLeft();
}

void Console::showCursor(CursorShape shape) {
    prepareScreenForUse();
    screen_.showCursor(shape);
    screen_.flush();
}

}  // namespace velmorique
