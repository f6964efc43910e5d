#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform//posix/key_decoder.h"
#include "platform/shared/scan_codes.h"

using namespace velmorique;

namespace {
std::vector<PcKey> decode(std::string_view bytes, bool thenTimeout = false) {
    KeyDecoder d(true);
    for (char c : bytes) d.feed(static_cast<uint8_t>(c));
    if (thenTimeout) d.timeout();
    return d.takeKeys();
}
BiosKey biosOf(std::string_view bytes, bool thenTimeout = false) {
    const auto keys = decode(bytes, thenTimeout);
    return keys.size() == 1 && keys[0].bios ? *keys[0].bios : BiosKey{0xAA, 0xAA};
}
}  // namespace

TEST(KeyDecoder, SequencesToPcKeys) {
    struct Case {
        std::string bytes;
        BiosKey key;
    };
    const Case cases[] = {
        {"a", {'a', 0x1E}},        {"\r", {0x0D, 0x1C}},      {"\x7f", {0x08, 0x0E}},    {"\x08", {0x08, 0x0E}},
        {"\t", {0x09, 0x0F}},      {"\x1b[A", {0xE0, 0x48}},  {"\x1bOB", {0xE0, 0x50}},  {"\x1b[C", {0xE0, 0x4D}},
        {"\x1b[D", {0xE0, 0x4B}},  {"\x1b[H", {0xE0, 0x47}},  {"\x1b[F", {0xE0, 0x4F}},  {"\x1bOH", {0xE0, 0x47}},
        {"\x1b[1~", {0xE0, 0x47}}, {"\x1b[4~", {0xE0, 0x4F}}, {"\x1b[7~", {0xE0, 0x47}}, {"\x1b[8~", {0xE0, 0x4F}},
        {"\x1b[2~", {0xE0, 0x52}}, {"\x1b[3~", {0xE0, 0x53}}, {"\x1b[5~", {0xE0, 0x49}}, {"\x1b[6~", {0xE0, 0x51}},
        {"\x1bOP", {0, 0x3B}},     {"\x1bOS", {0, 0x3E}},     {"\x1b[15~", {0, 0x3F}},   {"\x1b[21~", {0, 0x44}},
        {"\x1b[23~", {0, 0x85}},   {"\x1b[24~", {0, 0x86}},   {"\x1b[1;5D", {0, 0x73}},  {"\x1b[1;5C", {0, 0x74}},
        {"\x1b[1;5H", {0, 0x77}},  {"\x1b[1;5F", {0, 0x75}},  {"\x1b[6;5~", {0, 0x76}},  {"\x1b[Z", {0, 0xFF}},
        {"\x1b[1;2P", {0, 0xFF}},  {"\x1b[1;3A", {0, 0xFF}},  {"\x1bx", {0, 0xFF}},      {"\x1b[99~", {0, 0xFF}},
        {"é", {0x82, 0}},          {"⌂", {0x7F, 0}},          {"☺", {0x01, 0}},          {"€", {0, 0xFF}},
        {"\x10", {0, 0x72}},
    };
    for (const Case& c : cases) EXPECT_EQ(biosOf(c.bytes), c.key) << c.bytes.substr(1);
}

TEST(KeyDecoder, LoneEscapeNeedsTheTimeout) {
    EXPECT_TRUE(decode("\x1b").empty());
    EXPECT_EQ(biosOf("\x1b", true), (BiosKey{0x1B, 0x01}));
    EXPECT_EQ(biosOf("\x1b[", true), (BiosKey{0, 0xFF}));  // a partial sequence is dropped with a beep
}

TEST(KeyDecoder, SplitSequencesAndWatchKeys) {
    KeyDecoder d(true);
    d.feed(0x1B);
    d.feed('[');
    EXPECT_TRUE(d.takeKeys().empty());
    d.feed('D');
    const auto keys = d.takeKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(*keys[0].bios, (BiosKey{0xE0, 0x4B}));

    const auto pause = decode("\x13");  // Ctrl+S: Ctrl+Num Lock, nothing for the key buffer
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_EQ(pause[0].press.makeCode, scan::numLock);
    EXPECT_TRUE(pause[0].press.ctrl);
    EXPECT_FALSE(pause[0].bios.has_value());
    const auto printer = decode("\x10");
    EXPECT_EQ(printer[0].press.makeCode, scan::printScreen);
}

TEST(KeyDecoder, CursorReportOnlyWhileAwaited) {
    KeyDecoder d(true);
    d.expectCursorReport();
    for (char c : std::string("x\x1b[12;40R")) d.feed(static_cast<uint8_t>(c));
    const auto report = d.takeCursorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->row, 12);
    EXPECT_EQ(report->column, 40);
    EXPECT_EQ(d.takeKeys().size(), 1u);                                       // the key before it is kept
    for (char c : std::string("\x1b[1;2R")) d.feed(static_cast<uint8_t>(c));  // Shift+F3 later
    EXPECT_FALSE(d.takeCursorReport().has_value());
    EXPECT_EQ(d.takeKeys().size(), 1u);
}

namespace {
constexpr BiosKey unknownKey{0, 0xFF};
std::vector<BiosKey> biosKeys(std::string_view bytes, bool thenTimeout = false) {
    std::vector<BiosKey> keys;
    for (const PcKey& key : decode(bytes, thenTimeout))
        if (key.bios) keys.push_back(*key.bios);
    return keys;
}
}  // namespace

TEST(KeyDecoder, ForeignSequencesAreConsumedWhole) {
    struct Case {
        std::string bytes;
        std::vector<BiosKey> keys;
    };
    const Case cases[] = {
        {"\x1b[[A", {{0, 0x3B}}},  // the Linux console's F1
        {"\x1b[[E", {{0, 0x3F}}},  // and F5
        {"\x1b[[Z", {unknownKey}},
        {"\x1b[M !\"5", {unknownKey, {'5', 0x06}}},  // an old mouse report: three bytes of any value
        {"\x1b[M\xff\x80\x90"
         "5",
         {unknownKey, {'5', 0x06}}},
        {"\x1b[<0;12;5M5", {unknownKey, {'5', 0x06}}},                        // an SGR mouse report
        {"\x1bO2P", {unknownKey}},                                            // a modified SS3 key
        {"\x1b[" + std::string(100, '1') + "~5", {unknownKey, {'5', 0x06}}},  // over-long, then its final byte
        {"\x1b[12\r", {unknownKey, {0x0D, 0x1C}}},  // cut by a control: it acts after the one beep
    };
    for (const Case& c : cases) EXPECT_EQ(biosKeys(c.bytes), c.keys) << c.bytes.substr(1);
    EXPECT_EQ(biosKeys("\x1b[" + std::string(100, '1'), true),
              std::vector<BiosKey>{unknownKey});  // no final byte at all
}

TEST(KeyDecoder, TypedGlyphsAreCharactersAndMalformedUtf8IsOneUnknownKey) {
    struct Case {
        std::string bytes;
        std::vector<BiosKey> keys;
    };
    const Case cases[] = {
        {"♥", {{0x03, 0}}},
        {"♪", {{0x0D, 0}}},
        {"←", {{0x1B, 0}}},
        {"◘", {{0x08, 0}}},
        {"‼", {{0x13, 0}}},
        {"α", {{0xE0, 0}}},
        {"≡", {{0xF0, 0}}},
        {"é", {{0x82, 0}}},                  // never an extended key's prefix
        {"\xC0\x8D", {unknownKey}},          // an overlong CR
        {"\xE0\x80\x8D", {unknownKey}},      // and a longer one
        {"\xED\xA0\x80", {unknownKey}},      // a surrogate
        {"\xF4\x90\x80\x80", {unknownKey}},  // above U+10FFFF
        {"\xF5\x80\x80\x80", {unknownKey}},
        {"\x80", {unknownKey}},  // a stray continuation byte
        {"\xC3"
         "a",
         {unknownKey, {'a', 0x1E}}},  // cut short by a plain byte, which counts
    };
    for (const Case& c : cases) EXPECT_EQ(biosKeys(c.bytes), c.keys) << c.bytes;
    for (const PcKey& key : decode("♥‼⌂")) {  // no glyph is a watch key
        EXPECT_FALSE(key.press.ctrl);
        EXPECT_NE(key.press.makeCode, scan::numLock);
    }
}

TEST(KeyDecoder, ACursorReportIsTakenHoweverLateItComes) {
    KeyDecoder d(true);
    d.expectCursorReport();
    d.feed('x');
    EXPECT_EQ(d.takeKeys().size(), 1u);
    for (char c : std::string("\x1b[5;3R")) d.feed(static_cast<uint8_t>(c));  // long after the request
    EXPECT_TRUE(d.takeKeys().empty());
    ASSERT_TRUE(d.takeCursorReport().has_value());
    for (char c : std::string("\x1b[5;3R")) d.feed(static_cast<uint8_t>(c));  // a second one is a key
    EXPECT_EQ(d.takeKeys().size(), 1u);
}

TEST(KeyDecoder, TheTerminalsStringsAndRepliesAreNoKeys) {
    struct Case {
        std::string bytes;
        std::vector<BiosKey> keys;
    };
    const Case cases[] = {
        {"\x1b]11;rgb:1c1c/1c1c/1c1c\x1b\\"
         "5",
         {{'5', 0x06}}},  // OSC, ended by ST
        {"\x1b]0;title\x07"
         "5",
         {{'5', 0x06}}},  // and by BEL
        {"\x1bP1$r0m\x1b\\"
         "5",
         {{'5', 0x06}}},  // DCS
        {"\x1b_x\x1b\\"
         "5",
         {{'5', 0x06}}},  // APC
        {"\x1b^x\x1b\\"
         "5",
         {{'5', 0x06}}},  // PM
        {"\x1bXx\x1b\\"
         "5",
         {{'5', 0x06}}},                   // SOS
        {"\x1b]x\x1b[A", {{0xE0, 0x48}}},  // an Esc other than ST ends the string and starts a key
        {"\x1b[?62;22c"
         "5",
         {{'5', 0x06}}},  // device attributes
        {"\x1b[>1;95;0c"
         "5",
         {{'5', 0x06}}},
        {"\x1b[?1;2$y"
         "5",
         {{'5', 0x06}}},  // a mode report
    };
    for (const Case& c : cases) EXPECT_EQ(biosKeys(c.bytes), c.keys) << c.bytes.substr(1, 20);
    // Without its terminator a string stops being one: what comes long after it is keys again.
    const std::vector<BiosKey> after = biosKeys("\x1b]" + std::string(100000, 'x') + "5");
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.size(), 50000u);
    EXPECT_EQ(after.back(), (BiosKey{'5', 0x06}));
    EXPECT_TRUE(biosKeys("\x1b]0;cut short", true).empty());  // a partial string that times out: nothing
}

TEST(KeyDecoder, ALoneEscWaitsBrieflyAndASequenceUnderWayLong) {
    KeyDecoder d(true);
    EXPECT_FALSE(d.pending());
    d.feed(0x1B);
    const auto lone = d.wait();
    d.feed('[');
    const auto underWay = d.wait();
    EXPECT_GT(lone.count(), 100);  // longer than a slow link's gap
    EXPECT_LE(lone.count(), 200);  // and short enough for the Esc key to act at once
    EXPECT_GE(underWay.count(), 5 * lone.count());
    d.feed(']');  // ESC [ ] is no key
    d.feed(0x1B);
    d.feed(']');
    EXPECT_EQ(d.wait(), underWay);  // a string under way waits long too
}
