#pragma once
// The console's screen buffer as the PC's screen: the window's rows and columns (at most
// 255 of each; a taller window is used in its bottom rows), the cells the program changed
// written in one WriteConsoleOutput when a console operation ends, the cursor placed and
// shaped through the console's own calls. What the console showed before the program stays
// in the cells it never writes, and moves with them when the screen scrolls. Without a
// console every operation does nothing.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/shared/cell_grid.h"
#include "platform/shared/hosted_handles.h"
#include "platform/windows/console_cells.h"

namespace velmorique {

class ConsoleScreen final : public Screen, public RawConsoleOutput {
public:
    // output: the console's screen buffer, or INVALID_HANDLE_VALUE for none.
    ConsoleScreen(HANDLE output, bool colour);

    bool present() const { return output_ != INVALID_HANDLE_VALUE; }

    ScreenSize size() override { return {grid_.rows(), grid_.columns()}; }
    CursorPosition cursorAtStart() override { return cursorAtStart_; }
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override;
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override;
    void placeCursor(uint8_t row, uint8_t column) override { grid_.placeCursor(row, column); }
    void setCursorShape(CursorShape shape) override { grid_.setCursorShape(shape); }
    std::optional<ScreenSize> takeResize() override;
    void flush() override;

    // Bytes the system writes to the console itself (the beep), after the operation's cells.
    void raw(std::string_view bytes) override { raw_.append(bytes); }
    // The console may have changed size: looked at again at the next takeResize.
    void noteResize() { resizePending_ = present(); }
    // What is left to draw, the cursor as found, and on to a fresh line below the output.
    void giveBack();

private:
    struct Window {
        SHORT left, top;  // the buffer cell of the screen's row 1, column 1
        uint8_t rows, columns;
    };
    std::optional<Window> window() const;
    void takeWindow(const Window& window);
    void drawChangedRows();
    void showCursor();

    HANDLE output_;
    bool colour_;
    uint16_t foundAttribute_ = 0x07;
    CONSOLE_CURSOR_INFO foundCursor_{25, TRUE};
    Window window_{0, 0, 25, 80};
    CellGrid grid_{25, 80};
    FoundCells found_{25, 80};
    CursorPosition cursorAtStart_{25, 1};
    std::optional<WantedCursor> cursorShown_;
    std::string raw_;
    bool resizePending_ = false;
};

}  // namespace velmorique
