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

TEST(TerminalRenderer, RepaintDrawsWhatWasWrittenAndScrolled) {
    TerminalRenderer r({.utf8 = true, .colour = false}, 4, 10);
    const uint8_t a[] = {'a', 'b'}, z[] = {'z'};
    r.writeCells(2, 1, a, 2, 0x07);
    r.writeCells(3, 5, z, 1, 0x0F);
    r.scrollUp(1, 3, 0x07);  // "ab" to row 1, "z" to row 2
    r.setCursorShape(CursorShape{0x20, 0});
    r.take();
    r.finish();
    r.take();
    r.start();  // the terminal taken back, as after a stop
    r.repaint();
    const std::string out = r.take();
    // Autowrap off again; the cursor already stands at row 1, column 1.
    EXPECT_EQ(out.rfind("\x1b[?7l\x1b[0mab", 0), 0u) << out;
    EXPECT_NE(out.find("\x1b[2;5H\x1b[0mz"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[4;"), std::string::npos) << out;  // nothing was ever written on row 4
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);       // the cursor hidden again, as last asked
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
