/*
 * Checks a block of input read ahead of its consumer, and the file offset it reports for the bytes
 * really consumed. Each refill goes in order: nextBlock gives the room, the bytes are copied in,
 * and filled states their count. Bytes then leave through take, view or takeOrFill, which calls
 * the given fill when the block is empty.
 */
#include "platform/shared/read_ahead_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace velmorique;

TEST(ReadAheadBlock, TheOffsetFollowsWhatWasConsumedAcrossBlocks) {
    ReadAheadBlock block(100);  // the file was at 100 when the program started
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(block.consumedOffset(), 100);
    std::memcpy(block.nextBlock(), "12\r\n34", 6);
    block.filled(6);
    EXPECT_EQ(block.take(), '1');
    EXPECT_EQ(block.view().bytes(), "2\r\n34");
    // Consuming through the view moves the block itself: 101 after '1', plus 3 for "2\r\n", gives
    // 104, and the next take is '3'.
    block.view().consume(3);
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
    EXPECT_EQ(block.view().bytes(), "");
    EXPECT_EQ(block.consumedOffset(), 107);
}

TEST(ReadAheadBlock, ReadsTheNextBlockOnlyWhenEveryByteIsTaken) {
    ReadAheadBlock block;
    std::vector<ReadResult> answers = {{ReadResult::Kind::interrupted},
                                       {ReadResult::Kind::byte},
                                       {ReadResult::Kind::failure, 0, DeviceCondition::other}};
    int fills = 0;
    const auto fill = [&] {
        // at() throws on a fourth fill, so a needless read fails the test.
        const ReadResult answer = answers.at(fills++);
        char* const into = block.nextBlock();
        if (answer.kind != ReadResult::Kind::byte) {
            // Even without bytes the fill is closed with a count of 0, so the block stays empty
            // and the next takeOrFill fills again.
            block.filled(0);
            return answer;
        }
        std::memcpy(into, "ab", 2);
        block.filled(2);
        return answer;
    };
    EXPECT_EQ(block.takeOrFill(fill).kind, ReadResult::Kind::interrupted);  // cut short: nothing taken
    const ReadResult a = block.takeOrFill(fill);
    EXPECT_EQ(a.kind, ReadResult::Kind::byte);
    EXPECT_EQ(a.byte, 'a');
    EXPECT_EQ(block.takeOrFill(fill).byte, 'b');
    EXPECT_EQ(fills, 2);  // the second byte came from the block already read
    const ReadResult failed = block.takeOrFill(fill);
    EXPECT_EQ(failed.kind, ReadResult::Kind::failure);
    EXPECT_EQ(failed.condition, DeviceCondition::other);
    // Counted from 0: only 'a' and 'b' moved the offset.
    EXPECT_EQ(block.consumedOffset(), 2);
}
