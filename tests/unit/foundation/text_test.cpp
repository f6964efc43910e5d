#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.h"
#include "foundation/text.h"
#include "support/sim_run.h"

using namespace velmorique::testing;

using namespace velmorique;

TEST(Text, HoldsUpTo32767Bytes) {
    EXPECT_EQ(Text(std::string(32767, 'x')).length(), 32767u);
    EXPECT_EQ(raisedBy([] { Text t(std::string(32768, 'x')); }), error::illegalFunctionCall);
    EXPECT_EQ(Text(std::string("a\0b", 3)).length(), 3u);  // counted, not zero-terminated
}

// a + b into a destination that may be either operand, and never half done.
TEST(Text, ConcatenationIntoItsOwnOperands) {
    Text a("ab"), b("cd"), d("zz");
    d.assignConcat(a, b);
    EXPECT_EQ(d.view(), "abcd");
    b.assignConcat(a, b);  // a prefix in front of the old bytes
    EXPECT_EQ(b.view(), "abcd");
    a.assignConcat(a, Text("!"));
    EXPECT_EQ(a.view(), "ab!");
    a.assignConcat(a, a);
    EXPECT_EQ(a.view(), "ab!ab!");

    Text big(std::string(32000, 'x')), small(std::string(767, 'y')), keep("kept");
    keep.assignConcat(big, small);
    EXPECT_EQ(keep.length(), 32767u);
    try {
        keep.assignConcat(keep, Text("1"));
        FAIL() << "no error past 32,767 bytes";
    } catch (const RaisedError& e) {
        EXPECT_EQ(e.number, error::illegalFunctionCall);
    }
    EXPECT_EQ(keep.length(), 32767u);  // unchanged by the refused concatenation
}

// A zero byte stands behind the bytes after every way of filling a text, inline or not.
TEST(Text, AZeroByteAlwaysFollowsTheBytes) {
    const auto zeroBehind = [](const Text& t) { return t.terminated()[t.length()] == 0; };
    Text t("12345");
    EXPECT_TRUE(zeroBehind(t));
    t.assignConcat(t, Text(std::string(100, 'x')));  // now on the heap
    EXPECT_TRUE(zeroBehind(t));
    t.assign("7");
    EXPECT_TRUE(zeroBehind(t));
    t.clear();
    EXPECT_TRUE(zeroBehind(t));
    Text moved(std::move(t));
    EXPECT_TRUE(zeroBehind(moved) && zeroBehind(t));
    Text small("ab");
    moved = std::move(small);
    EXPECT_EQ(moved.view(), "ab");
    EXPECT_TRUE(zeroBehind(moved) && zeroBehind(small));
    EXPECT_TRUE(zeroBehind(Text()));
}

// Lengths around a text's own storage (39 bytes and the zero behind them), into fresh texts
// side by side: each takes new storage exactly where its own ends, so its bytes and the zero
// behind them never reach past it.
TEST(Text, AssignsAroundTheEndOfItsOwnStorage) {
    const auto inOwnStorage = [](const Text& t) {
        const auto* object = reinterpret_cast<const char*>(&t);
        return t.terminated() >= object && t.terminated() < object + sizeof(Text);
    };
    for (std::size_t length = 36; length <= 44; ++length) {
        const std::string bytes(length, 'x');
        Text texts[3] = {Text("left"), Text(), Text("right")};
        texts[1].assign(bytes);
        EXPECT_EQ(texts[1].view(), bytes) << length << " bytes";
        EXPECT_EQ(texts[1].terminated()[length], 0) << length << " bytes";
        EXPECT_EQ(inOwnStorage(texts[1]), length <= 39) << length << " bytes";
        EXPECT_EQ(texts[0].view(), "left");
        EXPECT_EQ(texts[2].view(), "right") << length << " bytes";
        texts[1].assign(std::string(length + 1, 'y'));  // grown or not, one more byte
        EXPECT_EQ(texts[1].view(), std::string(length + 1, 'y'));
        EXPECT_EQ(texts[2].view(), "right") << length + 1 << " bytes";
    }
}
