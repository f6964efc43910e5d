#include "platform/web/page_text.h"

#include <gtest/gtest.h>

using namespace velmorique;

namespace {
std::string shown(std::string_view bytes) {
    std::string room;
    return std::string(pageText(bytes, room).text);
}
}  // namespace

TEST(PageText, BytesAsAPrinterPutsThem) {
    EXPECT_EQ(shown("Dec...:  5\r\n"), "Dec...:  5\n");
    EXPECT_EQ(shown("\t1\a\x0c<b>\x01\x82\x7f"), "\t1\n<b>☺é⌂");
}

// The lines a text ends are those LF and FF end, not CR; a room kept from a longer text
// holds a shorter one alone.
TEST(PageText, CountsTheLinesItEndsAndReusesItsRoom) {
    std::string room;
    const PageText longer = pageText("one\r\ntwo\x0cthree\rfour\n\n\xdb", room);
    EXPECT_EQ(longer.text, "one\ntwo\nthreefour\n\n█");
    EXPECT_EQ(longer.lines, 4u);
    const PageText shorter = pageText("5\r\n", room);
    EXPECT_EQ(shorter.text, "5\n");
    EXPECT_EQ(shorter.lines, 1u);
    EXPECT_EQ(pageText("", room).text, "");
    EXPECT_EQ(pageText("", room).lines, 0u);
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
            EXPECT_EQ(shown(bytes), printable.substr(0, at) + c.shown + printable.substr(at + 1))
                << "byte " << static_cast<int>(static_cast<uint8_t>(c.byte)) << " at " << at;
        }
}

// The bytes of a word after one that is looked at alone are copied on from it: two such
// bytes in any two places, in one word or in two, each keep their meaning.
TEST(PageText, BytesAfterOneLookedAtInTheSameWordKeepTheirMeaning) {
    const std::string printable = "0123456789abcdefghij";
    for (std::size_t first = 0; first < printable.size(); ++first)
        for (std::size_t second = first + 1; second < printable.size(); ++second) {
            std::string bytes = printable;
            bytes[first] = '\r';
            bytes[second] = '\x80';
            const std::string expected = printable.substr(0, first) + printable.substr(first + 1, second - first - 1) +
                                         "Ç" + printable.substr(second + 1);
            EXPECT_EQ(shown(bytes), expected) << "CR at " << first << ", 80h at " << second;
        }
}

// A CR LF is one line end wherever it stands, across two words too; a CR that ends the
// text or stands before anything else is only dropped.
TEST(PageText, ACrLfIsOneLineEndAnywhere) {
    const std::string printable = "0123456789abcdefghij";
    for (std::size_t at = 0; at + 1 < printable.size(); ++at) {
        std::string bytes = printable;
        bytes.replace(at, 2, "\r\n");
        std::string room;
        const PageText page = pageText(bytes, room);
        EXPECT_EQ(page.text, printable.substr(0, at) + "\n" + printable.substr(at + 2)) << "CR LF at " << at;
        EXPECT_EQ(page.lines, 1u) << "CR LF at " << at;
    }
    std::string room;
    const PageText page = pageText("\r\r\n\n\r\r\n\r", room);
    EXPECT_EQ(page.text, "\n\n\n");
    EXPECT_EQ(page.lines, 3u);
}
