#include "platform/posix/teletype_renderer.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmorique;

namespace {
const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
}  // namespace

TEST(TeletypeRenderer, RowsAreLinesAndTheCursorMovesByPrintingAndBackspaces) {
    TeletypeRenderer r({.utf8 = true, .colour = true, .teletype = true}, 5, 20);
    r.scrollUp(1, 4, 0x07);  // before the first write: the teletype starts where it stands
    r.writeCells(4, 1, bytes("Dec...:  12"), 11, 0x0E);
    r.placeCursor(4, 12);
    EXPECT_EQ(r.take(), "Dec...:  12");
    r.writeCells(4, 11, bytes("3"), 1, 0x07);  // left onto the 2: a backspace
    r.placeCursor(4, 11);
    EXPECT_EQ(r.take(), "\b3\b");
    r.scrollUp(1, 4, 0x07);  // a new row at the bottom of the viewport: one line end
    r.writeCells(4, 1, bytes("ok"), 2, 0x0F);
    r.placeCursor(4, 3);
    EXPECT_EQ(r.take(), "\r\nok");
    r.placeCursor(4, 6);  // right: the cells passed are printed again
    EXPECT_EQ(r.take(), "   ");
    r.placeCursor(2, 1);  // up is no way a teletype goes: a fresh line
    EXPECT_EQ(r.take(), "\r\n");
    r.placeCursor(2, 1);
    EXPECT_EQ(r.takeLast(), "");  // at column 1 already
    EXPECT_EQ(r.resetBytes(), "");
}

TEST(TeletypeRenderer, TheLastBytesEndTheLine) {
    TeletypeRenderer r({.utf8 = false, .colour = false, .teletype = true}, 25, 80);
    r.writeCells(24, 1, bytes("\x01x"), 2, 0x07);  // a glyph without ASCII form becomes '?'
    r.placeCursor(24, 3);
    EXPECT_EQ(r.takeLast(), "?x\r\n");
}
