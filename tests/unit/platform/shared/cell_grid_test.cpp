/*
 * Exercises a grid of characters with attributes that also remembers which cells were written,
 * which rows changed since they were last marked drawn, and where the cursor should stand. Rows
 * and columns count from 1. Writes, scrolls, cuts and resizes alter the cells and mark the rows
 * they touch as changed; markDrawn clears that mark row by row. The written marks travel with
 * their cells, so a blank that was written stays distinct from one that never was.
 */
#include "platform/shared/cell_grid.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmorique;

namespace {

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// Cells never written read as spaces, so the text is always as long as the row is wide. The int
// counter can't wrap at 255 as a uint8_t would.
std::string rowText(const CellGrid& grid, uint8_t row) {
    std::string text;
    for (int c = 1; c <= grid.columns(); ++c)
        text.push_back(static_cast<char>(grid.at(row, static_cast<uint8_t>(c)).character));
    return text;
}

// Clears the change marks, so that changed() afterwards answers only for what the test does next.
void markAllDrawn(CellGrid& grid) {
    for (int r = 1; r <= grid.rows(); ++r) grid.markDrawn(static_cast<uint8_t>(r));
}

}  // namespace

TEST(CellGrid, WritesWhatFitsOnTheRowAndNothingOutside) {
    CellGrid grid(3, 5);
    // The result counts the cells stored: columns 4 and 5 take "ab", and "cd" is dropped, not
    // wrapped onto row 3.
    EXPECT_EQ(grid.write(2, 4, bytes("abcd"), 4, 0x1E), 2u);  // two fit before the edge
    EXPECT_EQ(rowText(grid, 2), "   ab");
    EXPECT_EQ(grid.at(2, 5), (Cell{'b', 0x1E}));
    EXPECT_EQ(grid.write(4, 1, bytes("x"), 1, 0x07), 0u);  // below the last row
    EXPECT_EQ(grid.write(1, 6, bytes("x"), 1, 0x07), 0u);  // beyond the last column
    EXPECT_EQ(grid.write(0, 1, bytes("x"), 1, 0x07), 0u);
    EXPECT_EQ(rowText(grid, 1), "     ");
    EXPECT_EQ(rowText(grid, 3), "     ");
    EXPECT_TRUE(grid.written(2, 4));
    EXPECT_FALSE(grid.written(2, 3));
}

TEST(CellGrid, ScrollMovesRowsUpAndBlanksTheBottomInItsAttribute) {
    CellGrid grid(4, 3);
    grid.write(1, 1, bytes("111"), 3, 0x07);
    grid.write(2, 1, bytes("2"), 1, 0x07);
    grid.write(3, 2, bytes("3"), 1, 0x0F);
    grid.write(4, 1, bytes("444"), 3, 0x07);
    markAllDrawn(grid);
    // Row 1's "111" is lost, row 2 moves to 1, row 3 to 2, and row 3 becomes blank in 0x0E.
    grid.scrollUp(1, 3, 0x0E);  // the last row is outside the region
    EXPECT_EQ(rowText(grid, 1), "2  ");
    EXPECT_EQ(rowText(grid, 2), " 3 ");
    EXPECT_EQ(rowText(grid, 3), "   ");
    EXPECT_EQ(grid.at(3, 2).attribute, 0x0E);
    EXPECT_EQ(rowText(grid, 4), "444");
    // What was written moves with the cells; the new row counts as written.
    EXPECT_TRUE(grid.written(2, 2));
    // Row 2 now holds the old row 3, where only column 2 was written.
    EXPECT_FALSE(grid.written(2, 1));
    EXPECT_TRUE(grid.written(3, 1));
    for (uint8_t r = 1; r <= 3; ++r) EXPECT_TRUE(grid.changed(r)) << int(r);
    EXPECT_FALSE(grid.changed(4));
    grid.scrollUp(2, 2, 0x07);  // a region of one row is cleared
    EXPECT_EQ(rowText(grid, 2), "   ");
    EXPECT_EQ(rowText(grid, 1), "2  ");
    // The bottom 9 is taken as 4, so "444" moves from row 4 to row 3.
    grid.scrollUp(3, 9, 0x07);  // a bottom beyond the grid stops at its last row
    EXPECT_EQ(rowText(grid, 3), "444");
    EXPECT_EQ(rowText(grid, 4), "   ");
}

TEST(CellGrid, ResizeKeepsWhatFitsAndTheCursorInside) {
    CellGrid grid(3, 4);
    grid.write(1, 1, bytes("abcd"), 4, 0x07);
    grid.write(3, 1, bytes("wxyz"), 4, 0x07);
    grid.placeCursor(3, 4);
    // The top left corner is kept: row 3 with "wxyz" goes, and the cursor at 3, 4 is pulled in to
    // 2, 2.
    grid.resize(2, 2);
    EXPECT_EQ(rowText(grid, 1), "ab");
    EXPECT_EQ(rowText(grid, 2), "  ");
    EXPECT_EQ(grid.cursor().row, 2);
    EXPECT_EQ(grid.cursor().column, 2);
    // Growing again doesn't bring "cd" back: columns 3 and 4 of row 1 come back blank and
    // unwritten.
    grid.resize(4, 6);
    EXPECT_EQ(rowText(grid, 1), "ab    ");
    EXPECT_FALSE(grid.written(1, 3));
    EXPECT_TRUE(grid.written(1, 2));
    for (uint8_t r = 1; r <= 4; ++r) EXPECT_TRUE(grid.changed(r));
    grid.resize(0, 0);  // a grid has one cell at least
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.columns(), 1);
}

TEST(CellGrid, CuttingTopRowsMovesTheRestAndTheCursorUp) {
    CellGrid grid(4, 3);
    grid.write(1, 1, bytes("top"), 3, 0x07);
    grid.write(3, 1, bytes("abc"), 3, 0x0E);
    grid.write(4, 2, bytes("z"), 1, 0x07);
    grid.placeCursor(4, 3);
    markAllDrawn(grid);
    // Row 3 becomes row 1 and row 4 becomes row 2; the cursor goes with its row from 4 to 2 and
    // keeps its column.
    grid.cutTopRows(2);
    EXPECT_EQ(rowText(grid, 1), "abc");
    EXPECT_EQ(grid.at(1, 1).attribute, 0x0E);
    EXPECT_EQ(rowText(grid, 2), " z ");
    EXPECT_TRUE(grid.written(2, 2));
    EXPECT_FALSE(grid.written(2, 1));
    // Unlike the row a scroll opens, the rows freed here count as never written.
    for (uint8_t r = 3; r <= 4; ++r) {
        EXPECT_EQ(rowText(grid, r), "   ");
        for (uint8_t c = 1; c <= 3; ++c) EXPECT_FALSE(grid.written(r, c));
    }
    for (uint8_t r = 1; r <= 4; ++r) EXPECT_TRUE(grid.changed(r));
    EXPECT_EQ(grid.cursor().row, 2);
    EXPECT_EQ(grid.cursor().column, 3);
    grid.cutTopRows(9);  // more than there are: every row goes, the cursor stays on the grid
    EXPECT_FALSE(grid.written(2, 2));
    EXPECT_EQ(grid.cursor().row, 1);
}

TEST(CellGrid, CursorIsWantedStateClampedToTheGrid) {
    CellGrid grid(25, 80);
    // Each coordinate is clamped on its own: row 30 to 25, column 0 to 1. The shape is hidden
    // until one is set.
    grid.placeCursor(30, 0);
    EXPECT_EQ(grid.cursor(), (WantedCursor{25, 1, hiddenCursor}));
    grid.setCursorShape(CursorShape{4, 7});
    grid.placeCursor(2, 81);
    EXPECT_EQ(grid.cursor(), (WantedCursor{2, 80, CursorShape{4, 7}}));
    markAllDrawn(grid);
    EXPECT_FALSE(grid.changed(2));  // the cursor is no change of a row
}
