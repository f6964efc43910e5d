/*
 * Checks that a file name becomes shell-quoted text which a terminal can show without acting on
 * it.
 */
#include "platform/posix/quoted_name.h"

#include <gtest/gtest.h>

using namespace velmorique;

TEST(QuotedName, ControlsAndBrokenBytesAreWrittenOutAndNothingElseActs) {
    struct Case {
        std::string name;
        std::string quoted;
    };
    // A single quote closes the string, adds an escaped quote and reopens it. A control or broken
    // byte gets its own piece in three-digit octal: 0x1b becomes \033.
    const Case cases[] = {
        {"printer.out", "'printer.out'"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"\x1b[31mred", "$'\\033''[31mred'"},
        {"a\nb\x07", "'a'$'\\012''b'$'\\007'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},  // UTF-8 stays as it is
        {"\xff\xfe", "$'\\377'$'\\376'"},  // no UTF-8 at all
        {"\xc2\x9b"
         "2J",
         "$'\\302'$'\\233''2J'"},  // C1 control (CSI) in UTF-8
        {"\x7f", "$'\\177'"},
    };
    for (const Case& c : cases) EXPECT_EQ(quotedName(c.name), c.quoted) << c.name;
    for (const Case& c : cases)
        for (const char byte : quotedName(c.name)) EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20) << c.name;
}
