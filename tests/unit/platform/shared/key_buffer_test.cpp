#include "platform/shared/key_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scan_codes.h"

using namespace velmorique;

namespace {

// A watch that swallows the keys of one make code and notes every press it sees.
struct Watch final : KeyWatch {
    uint8_t swallowed = 0;
    std::vector<KeyPress> seen;
    bool onKeyPress(const KeyPress& press) override {
        seen.push_back(press);
        return press.makeCode == swallowed;
    }
};

PcKey typed(char c) {
    return {KeyPress{.makeCode = scanCodeOf(static_cast<uint8_t>(c))},
            BiosKey{static_cast<uint8_t>(c), scanCodeOf(static_cast<uint8_t>(c))}};
}

}  // namespace

TEST(KeyBuffer, TheWatchSeesEveryKeyFirstAndSwallowsSome) {
    Watch watch;
    watch.swallowed = scan::numLock;
    KeyBuffer buffer;
    buffer.setWatch(&watch);
    buffer.deliver(typed('a'));
    buffer.deliver({KeyPress{.makeCode = scan::numLock, .ctrl = true}, std::nullopt});
    buffer.deliver({KeyPress{.makeCode = scan::ctrl}, std::nullopt});  // a shift key: no BIOS key
    buffer.deliver(typed('b'), false);                                 // a keyboard the program does not read
    EXPECT_EQ(watch.seen.size(), 4u);
    ASSERT_EQ(buffer.size(), 1u);
    EXPECT_EQ(buffer.take(), (BiosKey{'a', scan::a}));
    EXPECT_FALSE(buffer.keyWaiting());
}

TEST(KeyBuffer, HoldsFifteenInOrderAndDropsWhatComesWhenFull) {
    Watch watch;
    KeyBuffer buffer;
    buffer.setWatch(&watch);
    const std::string keys = "abcdefghijklmnopqrstuv";  // 22: 5 taken, 15 kept, 2 find it full
    for (std::size_t i = 0; i < 10; ++i) buffer.deliver(typed(keys[i]));
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(buffer.take().character, keys[i]);
    for (std::size_t i = 10; i < keys.size(); ++i) buffer.deliver(typed(keys[i]));  // around the end of the store
    EXPECT_TRUE(buffer.full());
    EXPECT_EQ(buffer.size(), KeyBuffer::capacity);
    EXPECT_EQ(watch.seen.size(), keys.size());  // a key that finds the buffer full is still seen
    std::string left;
    while (buffer.keyWaiting()) left.push_back(static_cast<char>(buffer.take().character));
    EXPECT_EQ(left, keys.substr(5, 15));
    buffer.deliver(typed('z'));
    buffer.clear();
    EXPECT_FALSE(buffer.keyWaiting());
}
