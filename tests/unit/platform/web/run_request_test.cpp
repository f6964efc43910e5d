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
}
