#include "console/console.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/errors.h"

namespace velmorique {

namespace {

constexpr uint8_t modeText40 = 1;
constexpr uint8_t modeText80 = 3;
constexpr uint8_t modeMonochrome = 7;

bool adoptedUnchanged(const VideoState& video) {
    if (video.adapter == AdapterClass::terminal) return true;
    if (!video.textMode || (video.columns != 40 && video.columns != 80)) return false;
    switch (video.rows) {
        case 25: return true;
        case 43: return video.adapter == AdapterClass::ega || video.adapter == AdapterClass::vga;
        case 50: return video.adapter == AdapterClass::vga;
        default: return false;
    }
}

}  // namespace

uint16_t deviceError(DeviceCondition condition) {
    switch (condition) {
        case DeviceCondition::sharingViolation:
        case DeviceCondition::writeProtected: return error::permissionDenied;
        case DeviceCondition::unitNotRecognised: return error::deviceUnavailable;
        case DeviceCondition::outOfPaper: return error::outOfPaper;
        case DeviceCondition::writeFault: return error::deviceFault;
        case DeviceCondition::characterDeviceNotReady: return error::deviceTimeout;
        case DeviceCondition::driveNotReady: return error::diskNotReady;
        case DeviceCondition::mediumNotRecognised: return error::diskMediaError;
        case DeviceCondition::none:
        case DeviceCondition::other: break;
    }
    return error::deviceIoError;
}

void Console::consoleStart() {
    state.outputRedirected = !platform_.isConsole(1);
    state.inputRedirected = !platform_.isConsole(0);
    const VideoState video = platform_.videoState();
    state.startMode = video.mode;
    state.startPage = video.page;
    state.startCursorShape = video.cursorShape;
    state.adapter = video.adapter;
    state.monochromeDisplay = video.monochromeDisplay;
    state.chosenMode = video.mode;
    const uint8_t rows = video.rows == 0 ? 25 : video.rows;
    if (adoptedUnchanged(video)) {
        state.screenColumns = std::clamp<uint8_t>(video.columns, 1, maxScreenColumns);
        state.screenRows = std::max<uint8_t>(rows, 1);
    } else {
        state.layoutChangePending = true;
        state.screenColumns = video.columns == 40 ? 40 : 80;
        state.screenRows = 25;
        state.chosenMode = video.columns == 40 ? modeText40 : video.monochromeDisplay ? modeMonochrome : modeText80;
    }
    state.viewTop = 1;
    // A one-row terminal keeps its only row as the viewport.
    state.viewBottom = std::max<uint8_t>(state.screenRows - 1, 1);
    state.foreground = 7;
    state.background = 0;
    state.border = 0;
    state.attribute = 0x07;
    if (state.layoutChangePending) {
        state.cursorRow = 1;
        state.cursorColumn = 1;
    } else {
        state.cursorRow = std::clamp<uint8_t>(video.cursorRow, 1, state.screenRows);
        state.cursorColumn = std::clamp<uint8_t>(video.cursorColumn, 1, state.screenColumns);
        if (state.cursorRow == state.screenRows && state.screenRows > 1) {
            state.cursorRow = state.screenRows - 1;
            state.scrollPending = true;
        }
    }
}

void Console::prepareScreenFirst() {
    state.screenPrepared = true;
    if (state.layoutChangePending) {
        platform_.setVideoMode(state.chosenMode);
        hideCursorForOutput();
    }
    platform_.selectPage(state.startPage);
    if (state.scrollPending) {
        state.scrollPending = false;
        platform_.scrollUp(state.viewTop, state.viewBottom, state.attribute);
    }
    if (state.adapter == AdapterClass::ega || state.adapter == AdapterClass::vga) {
        platform_.loadStandardPalette();
        platform_.setBorder(0);
    }
}

void Console::setColour(std::initializer_list<std::optional<int>> values) {
    prepareScreen();
    const auto given = std::count_if(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
    if (given == 0 || values.size() > 3) raiseError(error::illegalFunctionCall);
    std::array<uint8_t, 3> chosen{state.foreground, state.background, state.border};
    for (std::size_t i = 0; i < chosen.size() && i < values.size(); ++i) {
        const std::optional<int>& value = values.begin()[i];
        if (!value) continue;
        if (!colourFits(*value, i)) raiseError(error::illegalFunctionCall);
        chosen[i] = static_cast<uint8_t>(*value);
    }
    applyColours(chosen[0], chosen[1], chosen[2]);
}

void Console::printLine(const Text& text) {
    const std::size_t length = text.length();
    const uint8_t column = state.outputRedirected ? state.fileColumn : state.cursorColumn;
    const int room = state.screenColumns - static_cast<uint8_t>(column - 1);
    const bool fits = length < 256 && room >= 0 && static_cast<int>(length) <= room;
    if (!fits && column != 1) newLine();
    putText(text.view());
    newLine();
}

void Console::putScreenText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        const bool plainScreenGlyph = !state.printerEcho && !isControl(c) && !pendingWrap() && state.screenPrepared;
        if (!plainScreenGlyph) {
            putCharOnScreenAndPrinter(c);
            ++i;
            continue;
        }
        // A run of glyphs that fits on the current row goes out in one pass.
        std::size_t end = i;
        const std::size_t room = state.screenColumns + 1u - state.cursorColumn;
        while (end < text.size() && end - i < room && !isControl(static_cast<uint8_t>(text[end]))) ++end;
        hideCursorForOutput();
        platform_.writeCells(state.cursorRow, state.cursorColumn, reinterpret_cast<const uint8_t*>(text.data() + i),
                             end - i, state.attribute);
        state.cursorColumn = static_cast<uint8_t>(state.cursorColumn + (end - i));
        storeCursor();
        i = end;
    }
    endOperation();
}

void Console::putCharOnScreenAndPrinter(uint8_t c) {
    if (state.printerEcho) {
        const DeviceCondition failed = platform_.writePrinter(c);
        if (failed != DeviceCondition::none) raiseError(deviceError(failed));
        if (c == '\r') {
            const DeviceCondition lf = platform_.writePrinter('\n');
            if (lf != DeviceCondition::none) raiseError(deviceError(lf));
        }
    }
    writeToScreen(c);
}

void Console::putScreenChar(uint8_t c) { writeToScreen(c); }

void Console::putCharOnScreen(uint8_t c) {
    const bool redirected = state.outputRedirected;
    state.outputRedirected = false;
    try {
        putChar(c);
    } catch (...) {
        state.outputRedirected = redirected;
        throw;
    }
    state.outputRedirected = redirected;
}

void Console::putRedirectedText(std::string_view text) {
    // The same bytes and columns as one putChar each; a full block is handed over at once,
    // so a failing output stops at the same byte however the text came. A text without a
    // tab or line-ending byte (all below 14) that fits the block goes in as it is.
    if (text.empty()) return;  // the empty line's text: no byte, no column, a block never left full
    OutputBlock& block = platform_.standardOutputBlock();
    if (text.size() <= static_cast<std::size_t>(block.end - block.used) &&
        firstByteBelow(text.data(), text.size(), 14) == text.size()) {
        moveBytes(block.used, text.data(), text.size());
        block.used += text.size();
        state.fileColumn = static_cast<uint8_t>(state.fileColumn + text.size());
        if (block.full()) flushOutput();
        return;
    }
    putRedirectedChars(text);
}

void Console::putRedirectedChars(std::string_view text) {
    for (const char c : text) putRedirectedChar(static_cast<uint8_t>(c));
}

void Console::writeToScreen(uint8_t c) {
    prepareScreen();
    if (isControl(c))
        writeControl(c);
    else
        writeGlyph(c);
    storeCursor();
}

void Console::writeGlyph(uint8_t c) {
    hideCursorForOutput();
    if (pendingWrap()) newRow();
    platform_.writeCells(state.cursorRow, state.cursorColumn, &c, 1, state.attribute);
    ++state.cursorColumn;
}

bool Console::mayMoveUp() const { return state.viewTop < state.cursorRow && state.cursorRow <= state.viewBottom; }
bool Console::mayMoveDown() const { return state.viewTop <= state.cursorRow && state.cursorRow < state.viewBottom; }

namespace {

// The ten bytes that act on the cursor or the screen; every other byte is a glyph.
enum class ControlAction : uint8_t { glyph, beep, tab, newRow, toViewTop, clearViewport, right, left, up, down };

constexpr std::array<ControlAction, 32> controlActions = [] {
    std::array<ControlAction, 32> table{};
    table[7] = ControlAction::beep;
    table[9] = ControlAction::tab;
    table[10] = ControlAction::newRow;
    table[11] = ControlAction::toViewTop;
    table[12] = ControlAction::clearViewport;
    table[13] = ControlAction::newRow;
    table[28] = ControlAction::right;
    table[29] = ControlAction::left;
    table[30] = ControlAction::up;
    table[31] = ControlAction::down;
    return table;
}();

ControlAction controlAction(uint8_t c) { return c < controlActions.size() ? controlActions[c] : ControlAction::glyph; }

}  // namespace

bool Console::isControl(uint8_t c) const { return controlAction(c) != ControlAction::glyph; }

void Console::writeControl(uint8_t c) {
    switch (controlAction(c)) {
        case ControlAction::beep: consoleBeep(); break;
        case ControlAction::tab: writeTab(); break;
        case ControlAction::newRow: newRow(); break;
        case ControlAction::toViewTop: toViewTop(); break;
        case ControlAction::clearViewport:
            clearViewport();
            showKeyLabels();
            toViewTop();
            break;
        case ControlAction::right: cursorRightOne(); break;
        case ControlAction::left: cursorLeftOne(); break;
        case ControlAction::up:
            if (mayMoveUp()) --state.cursorRow;
            break;
        case ControlAction::down:
            if (mayMoveDown()) ++state.cursorRow;
            break;
        case ControlAction::glyph: break;
    }
}

void Console::toViewTop() {
    state.cursorRow = state.viewTop;
    state.cursorColumn = 1;
}

// From the last column (or the pending wrap) to the next row's first, where the cursor may move down.
void Console::cursorRightOne() {
    if (state.cursorColumn < state.screenColumns) {
        ++state.cursorColumn;
    } else if (mayMoveDown()) {
        ++state.cursorRow;
        state.cursorColumn = 1;
    }
}

// From the first column to the last of the row above, where the cursor may move up.
void Console::cursorLeftOne() {
    if (state.cursorColumn > 1) {
        state.cursorColumn = std::min<uint8_t>(state.cursorColumn - 1, state.screenColumns);
    } else if (mayMoveUp()) {
        --state.cursorRow;
        state.cursorColumn = state.screenColumns;
    }
}

void Console::writeTab() {
    // Stops at the next tab column or in the pending-wrap state, so narrow screens end too.
    do {
        putChar(' ');
    } while ((state.cursorColumn - 1) % 8 != 0 && !pendingWrap());
}

void Console::newRow() {
    state.cursorColumn = 1;
    if (state.cursorRow >= state.viewBottom) {
        platform_.scrollUp(state.viewTop, state.viewBottom, state.attribute);
        state.cursorRow = state.viewBottom;
    } else {
        ++state.cursorRow;
    }
}

void Console::blankRow(uint8_t row, uint8_t fromColumn) {
    if (fromColumn > state.screenColumns) return;
    const std::vector<uint8_t> blanks(state.screenColumns - fromColumn + 1u, ' ');
    platform_.writeCells(row, fromColumn, blanks.data(), blanks.size(), state.attribute);
}

void Console::clearViewport() {
    for (int row = state.viewTop; row <= state.viewBottom; ++row) blankRow(static_cast<uint8_t>(row), 1);
}

void Console::storeCursor() { platform_.placeCursor(state.cursorRow, state.cursorColumn); }

void Console::hideCursorForOutput() {
    if (cursorHiddenForOutput_) return;
    cursorHiddenForOutput_ = true;
    platform_.setCursorShape(CursorShape{0x20, 0});
}

void Console::consoleBeep() {
    const DeviceCondition failed = platform_.writeStandardOutput(7);
    if (failed != DeviceCondition::none && state.outputRedirected) raiseError(deviceError(failed));
}

void Console::showKeyLabels() {
    if (!state.screenPrepared || state.screenRows < 2) return;
    const uint8_t row = state.screenRows;
    if (!state.keyLabelsShown) {
        blankRow(row, 1);
    } else {
        std::vector<uint8_t> line;
        for (int key = 1; key <= state.screenColumns / 8; ++key) {
            const std::string number = std::to_string(key);
            line.insert(line.end(), number.begin(), number.end());
            line.insert(line.end(), 8 - number.size(), ' ');  // the empty label and one blank
        }
        platform_.writeCells(row, 1, line.data(), line.size(), state.attribute);
        blankRow(row, static_cast<uint8_t>(line.size() + 1));
    }
    storeCursor();
}

void Console::consoleFinish() {
    if (!state.screenPrepared) return;
    if (state.layoutChangePending) {
        platform_.setVideoMode(state.startMode);
        state.cursorRow = 1;
        state.cursorColumn = 1;
    }
    platform_.selectPage(state.startPage);
    if (state.keyLabelsShown) {
        state.keyLabelsShown = false;
        showKeyLabels();
    }
    platform_.placeCursor(state.cursorRow, state.cursorColumn);
    CursorShape shape = state.startCursorShape;
    if (shape.hidden()) {
        const bool monochrome25 = state.chosenMode == modeMonochrome && state.screenRows == 25;
        shape = monochrome25 ? CursorShape{12, 12} : CursorShape{7, 7};
    }
    platform_.setCursorShape(shape);
    endOperation();
}

void Console::writeTtyByte(uint8_t c) {
    prepareScreen();
    if (c == '\r') {
        state.cursorColumn = 1;
    } else if (c == '\n') {
        newRow();
    } else {
        writeGlyph(c);
    }
    storeCursor();
}

void Console::writeStandardOutput(std::string_view bytes) {
    for (const char ch : bytes) {
        const auto c = static_cast<uint8_t>(ch);
        if (state.outputRedirected) {
            emitRedirected(static_cast<char>(c));
        } else {
            writeTtyByte(c);
        }
    }
    endOperation();
}

void Console::flushOutput() {
    const DeviceCondition failed = platform_.flushStandardOutput();
    if (failed != DeviceCondition::none) raiseError(deviceError(failed));
}

void Console::adoptScreenSize(ScreenSize size) {
    if (state.adapter != AdapterClass::terminal || size.rows == 0 || size.columns == 0) return;
    state.screenRows = size.rows;
    state.screenColumns = std::min(size.columns, maxScreenColumns);
    state.viewBottom = std::max<uint8_t>(state.screenRows - 1, 1);
    state.cursorRow = std::min(state.cursorRow, state.viewBottom);
    state.cursorColumn = std::min<uint8_t>(state.cursorColumn, state.screenColumns + 1);
    if (state.keyLabelsShown) showKeyLabels();
    storeCursor();
    endOperation();
}

void Console::stepLeft() {
    if (state.cursorColumn == 1) {
        state.cursorColumn = state.screenColumns;
        if (state.cursorRow > 1) --state.cursorRow;
    } else {
        state.cursorColumn = std::min<uint8_t>(state.cursorColumn - 1, state.screenColumns);
    }
    storeCursor();
}

void Console::showCursor(CursorShape shape) {
    prepareScreen();
    cursorHiddenForOutput_ = false;
    platform_.placeCursor(state.cursorRow, state.cursorColumn);
    platform_.setCursorShape(shape);
    endOperation();
}

void Console::hideCursor() {
    cursorHiddenForOutput_ = false;
    hideCursorForOutput();
}

}  // namespace velmorique
