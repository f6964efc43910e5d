/*
 * Checks what the web back end shows of its screen cells and how lines move on that screen. The
 * first two tests pass bare cell arrays to rowSegments and shownWidth. The others drive a
 * WebScreen through ScreenOnAPage and read the result back from the grid's cursor or from the rows
 * that the scripted page collected in scrolledOff.
 */
#include "platform/web/web_screen.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "scripted_page.h"

using namespace velmorique;

TEST(RowSegments, RunsOfOneAttributeAsGlyphs) {
    // Five cells give three segments, because a new one starts where the attribute changes.
    const Cell cells[] = {{'A', 0x0E}, {0x01, 0x0E}, {' ', 0x07}, {0xDB, 0x8F}, {'<', 0x8F}};
    EXPECT_EQ(rowSegments(cells, 5), (std::vector<RowSegment>{{0x0E, "A☺"}, {0x07, " "}, {0x8F, "█<"}}));
}

TEST(RowSegments, ARowShowsUpToItsLastCellThatIsNoBlankOnBlack) {
    // The last three blanks differ in foreground and blink but have background 0, so the width
    // ends after the '8'.
    const Cell blanksOnBlack[] = {{'7', 0x07}, {' ', 0x07}, {'8', 0x0F}, {' ', 0x07}, {' ', 0x0F}, {' ', 0x87}};
    EXPECT_EQ(shownWidth(blanksOnBlack, 6), 3u);
    const Cell blankOnBlue[] = {{'7', 0x07}, {' ', 0x17}, {' ', 0x07}};
    EXPECT_EQ(shownWidth(blankOnBlue, 3), 2u);
    const Cell glyphBlank[] = {{0xFF, 0x07}, {0x00, 0x07}};  // blank glyphs that are no space are kept
    EXPECT_EQ(shownWidth(glyphBlank, 2), 2u);
    const Cell allBlank[] = {{' ', 0x07}, {' ', 0x00}};
    EXPECT_EQ(shownWidth(allBlank, 2), 0u);
}

namespace {
struct ScreenOnAPage {
    // Stands before screen, since members are built in the order declared and screen takes the
    // page.
    velmorique::testing::ScriptedPage page;
    WebScreen screen{page};
    void write(uint8_t row, uint8_t column, std::string_view text) {
        screen.writeCells(row, column, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0x07);
    }
};
}  // namespace

TEST(WebScreen, AFreshLineStartsBelowALineWithOutput) {
    struct Case {
        uint8_t row, column;
        uint8_t freshRow;
        std::size_t scrolledOff;
    };
    const Case cases[] = {
        {3, 10, 4, 0},
        {5, 1, 5, 0},  // already at the start of a line
        {24, 5, 24, 1},
        {23, 81, 24, 0},  // the pending wrap after the last column
    };
    for (const Case& c : cases) {
        // A new page for each case, so scrolledOff counts that case's rows alone.
        ScreenOnAPage s;
        s.write(1, 1, "top");
        s.screen.placeCursor(c.row, c.column);
        s.screen.startOnFreshLine();
        s.screen.flush();
        EXPECT_EQ(s.screen.grid().cursor().row, c.freshRow) << int(c.row) << "," << int(c.column);
        EXPECT_EQ(s.screen.grid().cursor().column, 1) << int(c.row) << "," << int(c.column);
        ASSERT_EQ(s.page.scrolledOff.size(), c.scrolledOff) << int(c.row);
        if (c.scrolledOff) {
            EXPECT_EQ(s.page.scrolledOff[0], "top");
        }
    }
}

TEST(WebScreen, OnlyTheTopRowOfAScrollLeavesForTheScrollback) {
    ScreenOnAPage s;
    s.write(1, 1, "one");
    s.write(2, 1, "two");
    s.screen.scrollUp(2, 24, 0x07);  // a scroll below the top loses its row, as the PC does
    // Row 1 still holds "one", the row this scroll hands over.
    s.screen.scrollUp(1, 24, 0x07);
    EXPECT_EQ(s.page.scrolledOff, (std::vector<std::string>{"one"}));
}
