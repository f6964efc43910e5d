#include <gtest/gtest.h>

#include <string>

#include "platform/posix/terminal_renderer.h"

using namespace velmorique;

TEST(TerminalRenderer, ColoursAndGlyphs) {
    EXPECT_EQ(TerminalRenderer::sgr(0x0E, true), "\x1b[0;93;40m");  // yellow: bright brown
    EXPECT_EQ(TerminalRenderer::sgr(0x0F, true), "\x1b[0;97;40m");
    EXPECT_EQ(TerminalRenderer::sgr(0x07, true), "\x1b[0;37;40m");
    EXPECT_EQ(TerminalRenderer::sgr(0x94, true), "\x1b[0;31;44;5m");  // blinking red on blue
    EXPECT_EQ(TerminalRenderer::sgr(0x8E, false), "\x1b[0;5m");
    TerminalRenderer r({.utf8 = true, .colour = true}, 25, 80);
    const uint8_t bytes[] = {0x01, 0x1B, 0x9B, 0x07, 0x0A};
    r.writeCells(2, 3, bytes, sizeof bytes, 0x07);
    const std::string out = r.take();
    EXPECT_NE(out.find("\x1b[2;3H"), std::string::npos);
    EXPECT_NE(out.find("☺←¢•◙"), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos);  // no byte reaches the terminal as a control
    EXPECT_EQ(out.find('\n'), std::string::npos);
}

TEST(TerminalRenderer, ScrollPaintsTheNewRow) {
    TerminalRenderer r({.utf8 = true, .colour = true}, 25, 10);
    r.scrollUp(1, 24, 0x0E);
    const std::string out = r.take();
    EXPECT_EQ(out.rfind("\x1b[1;24r\x1b[24;1H\n\x1b[24;1H", 0), 0u);
    EXPECT_NE(out.find("\x1b[0;93;40m          "), std::string::npos);
}

TEST(TerminalRenderer, RedrawDrawsEveryRowFromTheModel) {
    TerminalRenderer r({.utf8 = true, .colour = true}, 4, 10);
    const uint8_t a[] = {'a', 'b'}, z[] = {'z'};
    r.writeCells(2, 1, a, 2, 0x07);
    r.writeCells(3, 5, z, 1, 0x0F);
    r.scrollUp(1, 3, 0x07);  // "ab" to row 1, "z" to row 2, row 3 blanks
    r.setCursorShape(CursorShape{0x20, 0});
    r.take();
    r.finish();
    r.take();
    r.start();  // the terminal taken back, as after a stop
    r.redraw();
    const std::string out = r.take();
    // Autowrap off again (the cursor already stands at row 1, column 1); each row erased,
    // then what the program wrote on it drawn.
    EXPECT_EQ(out.rfind("\x1b[?7l\x1b[0;37;40m\x1b[2Kab", 0), 0u) << out;
    EXPECT_NE(out.find("\x1b[2;1H\x1b[2K\x1b[2;5H\x1b[0;97;40mz"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[3;1H\x1b[0;37;40m\x1b[2K          "), std::string::npos) << out;  // scrolled-in blanks
    // Row 4 was never written: erased, and in the terminal's own colours.
    EXPECT_NE(out.find("\x1b[4;1H\x1b[0m\x1b[2K\x1b[1;1H"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);  // the cursor hidden again, as last asked
}

TEST(TerminalRenderer, ALostRowCountCutsTheTopRowsAndKeepsTheCursorsRowAndWhatFollows) {
    struct Case {
        const char* name;
        int cursorRow;
        int lowestText;  // a row below the cursor with text on it, or 0
        int newRows;
        int cut;
    };
    const Case cases[] = {
        {"cursor on the bottom row of the view", 23, 0, 10, 14},
        {"a wrapped entry below the cursor", 21, 23, 10, 14},
        {"cursor already inside the smaller view", 5, 0, 10, 0},
        {"the label row below is not the entry's", 23, 24, 10, 14},
        {"a taller screen", 23, 0, 30, 0},
        {"more rows than the cursor has above it", 2, 23, 3, 1},
        {"one row left", 23, 0, 1, 22},
    };
    for (const Case& c : cases) {
        TerminalRenderer r({.utf8 = true, .colour = false}, 24, 20);
        const uint8_t text[] = {'t'}, mark[] = {'c'};
        if (c.lowestText != 0) r.writeCells(static_cast<uint8_t>(c.lowestText), 1, text, 1, 0x07);
        r.writeCells(static_cast<uint8_t>(c.cursorRow), 1, mark, 1, 0x07);
        r.placeCursor(static_cast<uint8_t>(c.cursorRow), 2);
        EXPECT_EQ(r.setSize(c.newRows, 20), c.cut) << c.name;
        const int row = c.cursorRow - c.cut;
        EXPECT_EQ(r.grid().cursor().row, row) << c.name;
        EXPECT_EQ(r.grid().at(static_cast<uint8_t>(row), 1).character, 'c') << c.name;
    }
}

TEST(TerminalRenderer, ANewSizeResetsOnlyARegionThatWasSet) {
    TerminalRenderer r({.utf8 = true, .colour = true}, 25, 80);
    r.start();
    r.takeAsBuilt();
    r.setSize(10, 80);  // before the first bytes: the cursor stays where the shell left it
    EXPECT_EQ(r.takeAsBuilt(), "");
    r.scrollUp(1, 9, 0x07);
    r.takeAsBuilt();
    r.setSize(12, 80);
    EXPECT_EQ(r.takeAsBuilt(), "\x1b[r");
}

TEST(TerminalRenderer, TheCursorChangesOnlyWhereItsStateAtTheTakeDiffers) {
    TerminalRenderer r({.utf8 = true, .colour = true}, 25, 80);
    r.setCursorShape(CursorShape{7, 7});
    EXPECT_NE(r.take().find("\x1b[4 q"), std::string::npos);  // the underline, shown
    r.setCursorShape(hiddenCursor);                           // hidden for the output...
    const uint8_t digit[] = {'5'};
    r.writeCells(3, 10, digit, 1, 0x07);
    r.placeCursor(3, 11);
    r.setCursorShape(CursorShape{7, 7});  // ...and shown again before the bytes are taken
    const std::string typed = r.take();
    EXPECT_EQ(typed.find("\x1b[?25"), std::string::npos) << typed;
    EXPECT_EQ(typed.find(" q"), std::string::npos) << typed;
    r.setCursorShape(CursorShape{4, 7});
    EXPECT_NE(r.take().find("\x1b[2 q"), std::string::npos);  // the block of insert mode
    r.setCursorShape(hiddenCursor);
    EXPECT_NE(r.take().find("\x1b[?25l"), std::string::npos);
}

TEST(TerminalRenderer, ADrawnCursorIsTakenOutOfItsCellBeforeItMovesScrollsOrEnds) {
    TerminalRenderer r({.utf8 = true, .colour = true, .drawnCursor = true}, 4, 10);
    const uint8_t ab[] = {'a', 'b'};
    r.writeCells(3, 1, ab, 2, 0x07);
    r.placeCursor(3, 2);
    r.setCursorShape(CursorShape{7, 7});
    std::string out = r.take();
    EXPECT_NE(out.find("\x1b[3;2H\x1b[0;37;40;4mb"), std::string::npos) << out;  // underlined in place
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);                         // the terminal's own hidden
    EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
    r.setCursorShape(CursorShape{4, 7});
    EXPECT_EQ(r.take(), "\x1b[0;37;40mb\x1b[3;2H\x1b[0;37;40;7mb\x1b[3;2H");  // plain, then the block
    r.scrollUp(1, 3, 0x07);  // plain before the row moves, drawn again where the cursor stands
    out = r.take();
    EXPECT_EQ(out.find("\x1b[0;37;40mb\x1b[1;3r"), 0u) << out;
    EXPECT_NE(out.find("\x1b[3;2H\x1b[0;37;40;7m \x1b[3;2H"), std::string::npos) << out;
    r.placeCursor(4, 5);
    r.take();
    r.placeCursor(1, 1);  // a cell never written is given back blank in the terminal's colours
    EXPECT_EQ(r.take(), "\x1b[0m \x1b[1;1H\x1b[0;37;40;7m \x1b[1;1H");
    r.finish();
    out = r.take();
    EXPECT_EQ(out.find("\x1b[0m \x1b[r"), 0u) << out;  // plain again before the reset
    EXPECT_EQ(out.find(";7m"), std::string::npos);
}
