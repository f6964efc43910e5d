#include "platform/shared/read_ahead_block.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace velmorique;

TEST(ReadAheadBlock, TheOffsetFollowsWhatWasConsumedAcrossBlocks) {
    ReadAheadBlock block(100);  // the file was at 100 when the program started
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(block.consumedOffset(), 100);
    std::memcpy(block.nextBlock(), "12\r\n34", 6);
    block.filled(6);
    EXPECT_EQ(block.take(), '1');
    EXPECT_EQ(block.buffered(), "2\r\n34");
    block.consume(3);
    EXPECT_EQ(block.consumedOffset(), 104);
    EXPECT_EQ(block.take(), '3');
    EXPECT_EQ(block.take(), '4');
    EXPECT_TRUE(block.empty());
    std::memcpy(block.nextBlock(), "5", 1);  // the next block starts where this one ended
    block.filled(1);
    EXPECT_EQ(block.consumedOffset(), 106);
    EXPECT_EQ(block.take(), '5');
    EXPECT_EQ(block.consumedOffset(), 107);
    block.nextBlock();
    block.filled(0);  // the end of the file, or a failed read
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(block.buffered(), "");
    EXPECT_EQ(block.consumedOffset(), 107);
}
