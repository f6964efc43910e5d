/*
 * Checks how the raw command tail becomes the entry text, and the separate trimming of blanks.
 * commandTail drops leading blanks only, so "1000  " keeps its trailing ones until
 * trimTrailingBlanks removes them.
 */
#include <gtest/gtest.h>

#include <string>

#include "number/command_tail.h"

using namespace velmorique;

TEST(CommandTail, SkipsBlanksCopiesToTerminatorAndUpperCases) {
    struct Case {
        std::string tail, expected;
    };
    // The length 6 keeps the bytes behind the zero, and the split literal stops "\034" from being
    // read as one octal escape.
    const Case cases[] = {
        {"   1000  \r", "1000  "},
        {"abc\tdef\r", "ABC\tDEF"},
        {"\t12\r", "\t12"},  // only 20h is skipped
        {std::string("12\0"
                     "34\r",
                     6),
         "12"},  // copy stops at 00h
        {"1e3\rjunk", "1E3"},
        {"\x81z{\xe1\r", "\x81Z{\xe1"},  // bytes outside a..z unchanged
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(commandTail(c.tail).view(), c.expected) << c.tail;
}

TEST(Trim, RemovesOnlyBlanks) {
    EXPECT_EQ(trimTrailingBlanks(Text("12  ")).view(), "12");
    EXPECT_EQ(trimTrailingBlanks(Text("12\t")).view(), "12\t");
    EXPECT_EQ(trimLeadingBlanks(Text("  12")).view(), "12");
    EXPECT_EQ(trimLeadingBlanks(Text("    ")).view(), "");
}
