/*
 * Draws the PC's screen into a console window, touching only rows that changed. The constructor
 * reads the window's cells into found_ and sizes the grid to match; writes and scrolls then alter
 * memory alone until flush sends the rows, the cursor and the raw bytes, in that order. Grid
 * positions count from 1 and buffer positions from 0, with window_ as the offset between them.
 * takeResize moves all of this to a window of a new size, and giveBack draws what is left and
 * restores the cursor's look.
 */
#include "platform/windows/console_screen.h"

#include <algorithm>
#include <vector>

namespace velmorique {

namespace {

constexpr int largestSide = 255;  // what the PC's screen holds of a row or a column

// Vectors of ConsoleCell are passed to the console calls as CHAR_INFO arrays, so a different size
// would shift every cell after the first.
static_assert(sizeof(ConsoleCell) == sizeof(CHAR_INFO), "a console cell is laid out as CHAR_INFO");

COORD at(SHORT x, SHORT y) { return COORD{x, y}; }

}  // namespace

ConsoleScreen::ConsoleScreen(HANDLE output, bool colour) : output_(output), colour_(colour) {
    if (!present()) return;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto found = window();
    if (!found || !GetConsoleScreenBufferInfo(output_, &info)) {
        // A handle that does not answer as a console screen buffer counts as none: present() is
        // false from here on, and the operations do nothing.
        output_ = INVALID_HANDLE_VALUE;
        return;
    }
    foundAttribute_ = info.wAttributes;
    GetConsoleCursorInfo(output_, &foundCursor_);
    // foundAttribute_ has to be set before this, as takeWindow fills with it when the cells can't
    // be read.
    takeWindow(*found);
    // The console shows those cells already: only what the program changes is written.
    for (int r = 1; r <= grid_.rows(); ++r) grid_.markDrawn(static_cast<uint8_t>(r));
    // With the window's top at buffer row 100, a cursor on buffer row 105 is on screen row 6. The
    // cursor may lie outside the window, so both values are clamped to its edges.
    const int row = info.dwCursorPosition.Y - window_.top + 1;
    const int column = info.dwCursorPosition.X - window_.left + 1;
    cursorAtStart_ = {static_cast<uint8_t>(std::clamp(row, 1, int{window_.rows})),
                      static_cast<uint8_t>(std::clamp(column, 1, int{window_.columns}))};
    grid_.placeCursor(cursorAtStart_.row, cursorAtStart_.column);
    grid_.setCursorShape(CursorShape{});
    // The cursor counts as shown already, so the first flush leaves it alone unless the program
    // moves or reshapes it.
    cursorShown_ = grid_.cursor();
}

std::optional<ConsoleScreen::Window> ConsoleScreen::window() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return std::nullopt;
    const SMALL_RECT& w = info.srWindow;
    const int rows = std::clamp(w.Bottom - w.Top + 1, 1, largestSide);
    const int columns = std::clamp(w.Right - w.Left + 1, 1, largestSide);
    // The top is counted back from the bottom: a window over buffer rows 0 to 299 is cut to 255
    // rows and starts at 45. Columns are cut on the right instead.
    return Window{w.Left, static_cast<SHORT>(w.Bottom - rows + 1), static_cast<uint8_t>(rows),
                  static_cast<uint8_t>(columns)};
}

// The screen takes the window's cells as they are: what the program has not written shows them.
void ConsoleScreen::takeWindow(const Window& window) {
    window_ = window;
    std::vector<ConsoleCell> cells(std::size_t(window.rows) * window.columns);
    SMALL_RECT area{window.left, window.top, static_cast<SHORT>(window.left + window.columns - 1),
                    static_cast<SHORT>(window.top + window.rows - 1)};
    if (!ReadConsoleOutputW(output_, reinterpret_cast<CHAR_INFO*>(cells.data()), at(window.columns, window.rows),
                            at(0, 0), &area))
        std::fill(cells.begin(), cells.end(), ConsoleCell{u' ', foundAttribute_});
    found_.take(cells, window.rows, window.columns);
    grid_.resize(window.rows, window.columns);
}

void ConsoleScreen::writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                               uint8_t attribute) {
    if (present()) grid_.write(row, column, chars, count, attribute);
}

void ConsoleScreen::scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    if (!present()) return;
    grid_.scrollUp(top, bottom, attribute);
    // Both scroll by the same rows, so a cell the program never wrote still finds its old content
    // after the move.
    found_.scrollUp(top, bottom);
}

std::optional<ScreenSize> ConsoleScreen::takeResize() {
    if (!resizePending_) return std::nullopt;
    resizePending_ = false;
    // A window only scrolled (to look back at what scrolled away) leaves the screen where it is.
    const auto now = window();
    if (!now || (now->rows == window_.rows && now->columns == window_.columns)) return std::nullopt;
    // This has to come before takeWindow, which replaces window_ and reads the cells back from the
    // console: text not yet drawn would be missing from them.
    flush();  // what the program wrote goes where it was meant to be, before the window moves on
    takeWindow(*now);
    // The old position belonged to the old window, so the next flush places the cursor whatever it
    // is.
    cursorShown_.reset();
    return size();
}

void ConsoleScreen::drawChangedRows() {
    int first = 0, last = 0;
    for (int row = 1; row <= grid_.rows(); ++row) {
        if (!grid_.changed(static_cast<uint8_t>(row))) continue;
        if (first == 0) first = row;
        last = row;
    }
    if (first == 0) return;
    const std::size_t columns = grid_.columns();
    // One block spans the first to the last changed row, unchanged rows between them included:
    // changes in rows 3 and 7 send five rows in a single call.
    std::vector<ConsoleCell> cells(std::size_t(last - first + 1) * columns);
    for (int row = first; row <= last; ++row) {
        composeRow(grid_, found_, static_cast<uint8_t>(row), colour_, foundAttribute_,
                   &cells[std::size_t(row - first) * columns]);
        grid_.markDrawn(static_cast<uint8_t>(row));
    }
    // The rectangle's edges are inclusive, hence the - 1: with window_.top at 10, screen rows 3 to
    // 7 are buffer rows 12 to 16.
    SMALL_RECT area{window_.left, static_cast<SHORT>(window_.top + first - 1),
                    static_cast<SHORT>(window_.left + columns - 1), static_cast<SHORT>(window_.top + last - 1)};
    WriteConsoleOutputW(output_, reinterpret_cast<const CHAR_INFO*>(cells.data()),
                        at(static_cast<SHORT>(columns), static_cast<SHORT>(last - first + 1)), at(0, 0), &area);
}

void ConsoleScreen::showCursor() {
    const WantedCursor& wanted = grid_.cursor();
    if (cursorShown_ == wanted) return;
    // The default shape keeps the size and visibility the console had at the start; another
    // visible shape sets its own size and turns the cursor on.
    CONSOLE_CURSOR_INFO info = foundCursor_;
    if (wanted.shape.hidden()) {
        info.bVisible = FALSE;
    } else if (!(wanted.shape == CursorShape{})) {
        info.dwSize = cursorSizePercent(wanted.shape);
        info.bVisible = TRUE;
    }
    // Hidden before it moves and shown after, so no cell shows it on the way.
    if (!info.bVisible) SetConsoleCursorInfo(output_, &info);
    SetConsoleCursorPosition(output_, at(static_cast<SHORT>(window_.left + wanted.column - 1),
                                         static_cast<SHORT>(window_.top + wanted.row - 1)));
    if (info.bVisible) SetConsoleCursorInfo(output_, &info);
    cursorShown_ = wanted;
}

void ConsoleScreen::flush() {
    if (!present()) return;
    drawChangedRows();
    showCursor();
    if (raw_.empty()) return;
    DWORD written = 0;
    // The raw bytes go out last, when the cells and the cursor are already in place, and are
    // dropped even if the write fails.
    WriteConsoleA(output_, raw_.data(), static_cast<DWORD>(raw_.size()), &written, nullptr);
    raw_.clear();
}

void ConsoleScreen::giveBack() {
    if (!present()) return;
    // Back to the default shape first, so that flush does not leave the program's cursor behind.
    grid_.setCursorShape(CursorShape{});
    flush();
    SetConsoleCursorInfo(output_, &foundCursor_);
    const WantedCursor& cursor = grid_.cursor();
    bool text = false;
    for (int column = 1; column <= grid_.columns(); ++column) {
        const auto c = static_cast<uint8_t>(column);
        const uint8_t character = grid_.at(cursor.row, c).character;
        // Only cells the program wrote count as text: what the console showed in this row before
        // does not call for a new line.
        text = text || (grid_.written(cursor.row, c) && character != ' ' && character != 0);
    }
    // The cursor is already at the start of a row without output, so a line break would only add
    // an empty line.
    if (cursor.column == 1 && !text) return;
    DWORD written = 0;
    WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
}

}  // namespace velmorique
