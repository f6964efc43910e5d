#include "platform/windows/console_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmorique;

TEST(ConsoleCells, EachByteIsItsGlyphAndTheAttributeStaysButBlink) {
    struct Case {
        uint8_t character, attribute;
        ConsoleCell expected;
    };
    const Case cases[] = {
        {'A', 0x0E, {u'A', 0x0E}},                                         // yellow on black
        {0x01, 0x0F, {u'\u263a', 0x0F}},                                   // a control byte is its glyph
        {0x7F, 0x07, {u'\u2302', 0x07}}, {0xB0, 0x1F, {u'\u2591', 0x1F}},  // bright white on blue
        {0x82, 0x07, {u'\u00e9', 0x07}}, {0x00, 0x07, {u' ', 0x07}},
        {'x', 0x8E, {u'x', 0x0E}},  // blinking: the console would show a bright background
        {'x', 0x70, {u'x', 0x70}},  // reverse video
    };
    for (const Case& c : cases) EXPECT_EQ(consoleCell(Cell{c.character, c.attribute}), c.expected) << int(c.character);
}

namespace {

// A console that showed a letter of its own in every cell, row r's cells all 'a' + r - 1.
FoundCells letters(uint8_t rows, uint8_t columns) {
    std::vector<ConsoleCell> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) cells.push_back({static_cast<char16_t>(u'a' + r), 0x1E});
    FoundCells found(rows, columns);
    found.take(cells, rows, columns);
    return found;
}

std::u16string rowText(const CellGrid& grid, const FoundCells& found, uint8_t row, bool colour = true) {
    std::vector<ConsoleCell> cells(grid.columns());
    composeRow(grid, found, row, colour, 0x07, cells.data());
    std::u16string text;
    for (const ConsoleCell& c : cells) text.push_back(c.character);
    return text;
}

}  // namespace

TEST(ConsoleCells, CellsNeverWrittenShowWhatTheConsoleShowed) {
    CellGrid grid(3, 4);
    const FoundCells found = letters(3, 4);
    const uint8_t text[] = {'X', 'Y'};
    grid.write(2, 2, text, 2, 0x0F);
    EXPECT_EQ(rowText(grid, found, 1), u"aaaa");
    EXPECT_EQ(rowText(grid, found, 2), u"bXYb");
    std::vector<ConsoleCell> cells(4);
    composeRow(grid, found, 2, true, 0x07, cells.data());
    EXPECT_EQ(cells[0], (ConsoleCell{u'b', 0x1E}));  // the console's own attribute too
    EXPECT_EQ(cells[1], (ConsoleCell{u'X', 0x0F}));
    composeRow(grid, found, 2, false, 0x07, cells.data());
    EXPECT_EQ(cells[1], (ConsoleCell{u'X', 0x07}));  // no colour: the console's plain attribute
    EXPECT_EQ(cells[0], (ConsoleCell{u'b', 0x1E}));
}

TEST(ConsoleCells, TheConsolesCellsScrollWithTheScreen) {
    CellGrid grid(4, 3);
    FoundCells found = letters(4, 3);
    const uint8_t text[] = {'Z'};
    grid.write(3, 1, text, 1, 0x0F);
    grid.scrollUp(1, 3, 0x07);  // the viewport above the last row
    found.scrollUp(1, 3);
    EXPECT_EQ(rowText(grid, found, 1), u"bbb");
    EXPECT_EQ(rowText(grid, found, 2), u"Zcc");
    EXPECT_EQ(rowText(grid, found, 3), u"   ");  // scrolled in: the program's blanks
    EXPECT_EQ(rowText(grid, found, 4), u"ddd");  // the last row never moves
}

TEST(ConsoleCells, ACaptureOfAnotherSizeFillsWhatItLacksWithBlanks) {
    FoundCells found(2, 2);
    found.take({{u'q', 0x07}}, 2, 2);
    EXPECT_EQ(found.at(1, 1), (ConsoleCell{u'q', 0x07}));
    EXPECT_EQ(found.at(2, 2), ConsoleCell{});
}

TEST(ConsoleCells, CursorSizeFollowsTheScanLines) {
    struct Case {
        CursorShape shape;
        uint32_t percent;
    };
    for (const Case c : {Case{{7, 7}, 25}, Case{{4, 7}, 50}, Case{{0, 7}, 100}, Case{{6, 7}, 25}, Case{{12, 12}, 25}})
        EXPECT_EQ(cursorSizePercent(c.shape), c.percent) << int(c.shape.firstLine) << "-" << int(c.shape.lastLine);
}
