#pragma once
// The PC's text screen as the page shows it: the grid every back end keeps, 25 rows of 40 or
// 80 columns, drawn at the end of each console operation by handing the page the rows that
// changed and the cursor. It outlives a run, as a PC's screen outlives a program: rows that
// scroll off its top go to the page's scrollback, and each run starts on a fresh line. For
// a screen reader it tells the page each line the program finishes, and the one it waits on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/shared/cell_grid.h"
#include "platform/web/web_host.h"

namespace velmorique {

// A row's cells as runs of one attribute, each as its glyphs in UTF-8.
std::vector<RowSegment> rowSegments(const Cell* cells, std::size_t count);
// A row's glyphs in UTF-8, without its trailing blanks.
std::string rowText(const Cell* cells, std::size_t count);
// How many of a row's cells show something: the blanks on black at its end show nothing.
std::size_t shownWidth(const Cell* cells, std::size_t count);

class WebScreen final : public Screen {
public:
    static constexpr uint8_t rows = 25;
    static constexpr uint8_t lastLineRow = rows - 1;  // below it only the label line

    explicit WebScreen(WebHost& host, uint8_t columns = 80);

    // A text mode of 40 or 80 columns: clears the screen and homes the cursor.
    void setColumns(uint8_t columns);
    uint8_t columns() const { return grid_.columns(); }
    const CellGrid& grid() const { return grid_; }
    // Moves the cursor to the start of the next line unless it stands at the start of one,
    // as a shell does before its prompt, so a run never writes on the last one's line.
    void startOnFreshLine();

    ScreenSize size() override { return {grid_.rows(), grid_.columns()}; }
    CursorPosition cursorAtStart() override { return {grid_.cursor().row, grid_.cursor().column}; }
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override;
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override;
    void placeCursor(uint8_t row, uint8_t column) override;
    void setCursorShape(CursorShape shape) override { grid_.setCursorShape(shape); }
    std::optional<ScreenSize> takeResize() override { return std::nullopt; }  // the window scales the screen
    // Hands the changed rows and the cursor to the page, and speaks the line the program
    // is about to wait on (the prompt) if it has not been spoken yet.
    void flush() override;
    // Hands the changed rows and the cursor to the page: what it shows while a run goes on.
    void draw();

private:
    // The line that output is on, for the screen reader: it is finished when output moves
    // to a row below it or it scrolls away.
    struct Line {
        uint8_t row = 1;
        bool changed = false;        // since it was last spoken
        bool spokenAtAWait = false;  // the prompt, spoken once as the program waited on it
    };

    void outputAt(uint8_t row);
    void finishLine();
    void speak(uint8_t row);
    void showInsertState(CursorShape shape);

    WebHost& host_;
    CellGrid grid_;
    bool layoutChanged_ = true;
    std::optional<WantedCursor> cursorShown_;
    std::optional<bool> insertShown_;
    Line line_;
};

}  // namespace velmorique
