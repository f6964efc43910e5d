#include "platform/web/web_screen.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmorique;

TEST(RowSegments, RunsOfOneAttributeAsGlyphs) {
    const Cell cells[] = {{'A', 0x0E}, {0x01, 0x0E}, {' ', 0x07}, {0xDB, 0x8F}, {'<', 0x8F}};
    EXPECT_EQ(rowSegments(cells, 5), (std::vector<RowSegment>{{0x0E, "A☺"}, {0x07, " "}, {0x8F, "█<"}}));
}
