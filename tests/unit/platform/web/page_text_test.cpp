#include "platform/web/page_text.h"

#include <gtest/gtest.h>

using namespace velmorique;

TEST(PageText, BytesAsAPrinterPutsThem) {
    EXPECT_EQ(pageText("Dec...:  5\r\n"), "Dec...:  5\n");
    EXPECT_EQ(pageText("\t1\a\x0c<b>\x01\x82\x7f"), "\t1\n<b>☺é⌂");
}

// Printable ASCII is copied eight bytes at a time: any other byte, at any place of a word
// and at the edges of the printable range, still gets its own meaning.
TEST(PageText, EveryByteOfAWordIsLookedAt) {
    const struct {
        char byte;
        std::string shown;
    } cases[] = {{'\r', ""}, {'\a', ""},    {'\n', "\n"},  {'\t', "\t"},       {'\x1f', "▼"}, {' ', " "},
                 {'~', "~"}, {'\x7f', "⌂"}, {'\x80', "Ç"}, {'\xff', "\u00a0"}, {'\0', " "}};
    const std::string printable = "0123456789abcdefghij";  // two words and a tail
    for (const auto& c : cases)
        for (std::size_t at = 0; at < printable.size(); ++at) {
            std::string bytes = printable;
            bytes[at] = c.byte;
            EXPECT_EQ(pageText(bytes), printable.substr(0, at) + c.shown + printable.substr(at + 1))
                << "byte " << static_cast<int>(static_cast<uint8_t>(c.byte)) << " at " << at;
        }
}
