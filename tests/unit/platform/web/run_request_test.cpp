#include "platform/web/run_request.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmorique;

TEST(RunRequest, QueryStringsAsCommandTails) {
    struct Case {
        std::string query;
        std::string tail;
        uint8_t columns;
    };
    const Case cases[] = {
        {"?1000", "1000", 80},
        {"1000", "1000", 80},
        {"?", "", 80},
        {"?args=1000", "1000", 80},
        {"?args=1+2", "1 2", 80},  // form encoding: '+' is a blank
        {"?+5", "+5", 80},         // as written: '+' is the sign
        {"?&HFFFF", "&HFFFF", 80},
        {"?args=%26HFF&columns=40", "&HFF", 40},
        {"?1000&columns=40", "1000", 40},
        {"?columns=40", "", 40},
        {"?columns=72", "", 80},
        {"?1%2C2", "1,2", 80},
        {"?%C3%A9%E2%82%AC", "\x82?", 80},  // UTF-8 to code page 437; no byte for the euro
        {"?100%", "100%", 80},
        {"?%4", "%4", 80},
        {"?%zz1", "%zz1", 80},
    };
    for (const Case& c : cases) {
        const RunRequest r = requestFromQuery(c.query);
        EXPECT_EQ(r.commandTail, c.tail) << c.query;
        EXPECT_EQ(r.columns, c.columns) << c.query;
        EXPECT_FALSE(r.standardInput.has_value());
    }
}

TEST(RunRequest, TextAreaLinesEndInCrLf) {
    EXPECT_EQ(standardInputFromText("1000\n-1"), "1000\r\n-1\r\n");
    EXPECT_EQ(standardInputFromText("5\r\n\né\r"), "5\r\n\r\n\x82\r\n");
    EXPECT_EQ(standardInputFromText(""), "");
    EXPECT_EQ(standardInputFromText("\r"), "\r\n");
    EXPECT_EQ(standardInputFromText("1\r\r\n2"), "1\r\n\r\n2\r\n");
    EXPECT_EQ(standardInputFromText("\xff\xe2\x82"), "???\r\n");  // malformed or cut short: one '?' a byte
    EXPECT_EQ(standardInputFromText("\xe2\x82\xac\xe2\x96\x88"), "?\xdb\r\n");  // no byte for the euro; a block
}

// Plain ASCII is copied eight bytes at a time: a line break or a byte of a longer sequence
// at any place of a word still gets its own meaning.
TEST(StandardInputFromText, EveryByteOfAWordIsLookedAt) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {{"\n", "\r\n"},   {"\r", "\r\n"},   {"\r\n", "\r\n"}, {"\xc3\xa9", "\x82"}, {"\xff", "?"},
                 {"\x0b", "\x0b"}, {"\x0c", "\x0c"}, {"\x0e", "\x0e"}, {"\x7f", "\x7f"}};
    const std::string plain = "0123456789abcdefghij";  // two words and a tail
    for (const auto& c : cases)
        for (std::size_t at = 0; at < plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + c.text + plain.substr(at + 1);
            std::string bytes = plain.substr(0, at) + c.bytes + plain.substr(at + 1);
            if (!bytes.ends_with('\n')) bytes += "\r\n";  // the last line ended, unless it was
            EXPECT_EQ(standardInputFromText(text), bytes) << "at " << at << ": " << c.text;
        }
}
