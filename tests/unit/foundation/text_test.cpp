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
