/*
 * Checks the two directions of terminal input and output: bytes from a terminal become PC key
 * codes, and screen cells become escape sequences and glyphs. Code page 437 is the link, since
 * typed characters are looked up in it and cells are drawn from it. The decoder and the renderer
 * both gather state between calls, and their take methods hand over what has built up. The tests
 * therefore mostly feed or write first, then take, then compare exact bytes or key pairs.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/key_decoder.h"
#include "platform/posix/terminal_renderer.h"
#include "platform/shared/cp437.h"

using namespace velmorique;

TEST(Cp437, EveryGlyphMapsBack) {
    for (int b = 1; b < 256; ++b) {
        // Byte 0 also shows as a space, so the space character belongs to two bytes and the way
        // back can name only one of them.
        if (b == 0x20) continue;
        EXPECT_EQ(cp437::fromUnicode(cp437::glyph(static_cast<uint8_t>(b))), b) << b;
    }
    EXPECT_EQ(cp437::glyph(0x00), U' ');
    EXPECT_EQ(cp437::glyph(0x01), U'☺');
    EXPECT_EQ(cp437::glyph(0x1B), U'←');
    EXPECT_EQ(cp437::glyph(0x7F), U'⌂');
    EXPECT_EQ(cp437::glyph(0x9B), U'¢');
    EXPECT_EQ(cp437::glyph(0xE1), U'ß');
    EXPECT_EQ(cp437::glyph(0xFF), U'\u00A0');
    EXPECT_FALSE(cp437::fromUnicode(U'\x1b').has_value());  // a control character has no byte
    EXPECT_FALSE(cp437::fromUnicode(U'€').has_value());
}

TEST(Cp437, Utf8BothWays) {
    std::string out;
    for (uint8_t b : {0x01, 0x41, 0x9B, 0xDB}) cp437::appendGlyph(out, b, true);
    EXPECT_EQ(out, "☺A¢█");
    std::string ascii;
    for (uint8_t b : {0x01, 0x41, 0x9B}) cp437::appendGlyph(ascii, b, false);
    EXPECT_EQ(ascii, "?A?");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 1
    // would become part of the number.
    EXPECT_EQ(cp437::fromUtf8("é1€"), "\x82" "1?");
    EXPECT_EQ(cp437::fromUtf8("\xff" "a\xc3"), "?a?");  // broken UTF-8 never reads past the text
}

namespace {
// A new decoder for each call keeps an unfinished sequence from leaking into the next case. The
// timeout stands for the silence after the last byte, which settles what a pending ESC meant.
std::vector<DecodedKey> decode(std::string_view bytes, bool thenTimeout = false) {
    KeyDecoder d(true);
    for (char c : bytes) d.feed(static_cast<uint8_t>(c));
    if (thenTimeout) d.timeout();
    return d.takeKeys();
}
// Returns the marker pair 0xAA, 0xAA unless exactly one key came out and it has a BIOS code. No
// case expects that pair, so a missing or surplus key shows up as a mismatch.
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
    // Each pair is character, then scan code. Cursor keys carry 0xE0 as the character, function
    // keys carry 0, and 0 with 0xFF is the answer for a key that has no match. In a parameter such
    // as 1;5 the second number is the modifiers plus one, so 5 is Ctrl: ESC [1;5D is Ctrl+Left,
    // 0x73.
    const Case cases[] = {
        {"a", {'a', 0x1E}},          {"\r", {0x0D, 0x1C}},        {"\x7f", {0x08, 0x0E}},
        {"\x08", {0x08, 0x0E}},      {"\t", {0x09, 0x0F}},        {"\x1b[A", {0xE0, 0x48}},
        {"\x1bOB", {0xE0, 0x50}},    {"\x1b[C", {0xE0, 0x4D}},    {"\x1b[D", {0xE0, 0x4B}},
        {"\x1b[H", {0xE0, 0x47}},    {"\x1b[F", {0xE0, 0x4F}},    {"\x1bOH", {0xE0, 0x47}},
        {"\x1b[1~", {0xE0, 0x47}},   {"\x1b[4~", {0xE0, 0x4F}},   {"\x1b[7~", {0xE0, 0x47}},
        {"\x1b[8~", {0xE0, 0x4F}},   {"\x1b[2~", {0xE0, 0x52}},   {"\x1b[3~", {0xE0, 0x53}},
        {"\x1b[5~", {0xE0, 0x49}},   {"\x1b[6~", {0xE0, 0x51}},   {"\x1bOP", {0, 0x3B}},
        {"\x1bOS", {0, 0x3E}},       {"\x1b[15~", {0, 0x3F}},     {"\x1b[21~", {0, 0x44}},
        {"\x1b[23~", {0, 0x85}},     {"\x1b[24~", {0, 0x86}},     {"\x1b[1;5D", {0, 0x73}},
        {"\x1b[1;5C", {0, 0x74}},    {"\x1b[1;5H", {0, 0x77}},    {"\x1b[1;5F", {0, 0x75}},
        {"\x1b[6;5~", {0, 0x76}},    {"\x1b[Z", {0, 0xFF}},       {"\x1b[1;2P", {0, 0xFF}},
        {"\x1b[1;3A", {0, 0xFF}},    {"\x1bx", {0, 0xFF}},        {"\x1b[99~", {0, 0xFF}},
        {"é", {0x82, 0}},            {"⌂", {0x7F, 0}},            {"☺", {0x01, 0}},         {"€", {0, 0xFF}},            {"\x10", {0, 0x72}},
    };
    // Leaving out the first byte keeps a leading ESC out of the failure message. A case needs at
    // least one byte, as substr(1) throws on an empty string.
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
    // Taking keys in the middle of a sequence must return nothing and also leave the partial
    // sequence intact, or the D that follows would be read as a letter.
    EXPECT_TRUE(d.takeKeys().empty());
    d.feed('D');
    const auto keys = d.takeKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(*keys[0].bios, (BiosKey{0xE0, 0x4B}));

    const auto pause = decode("\x13");  // Ctrl+S: Ctrl+Num Lock, nothing for the key buffer
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_EQ(pause[0].press.makeCode, makeCode::numLock);
    EXPECT_TRUE(pause[0].press.ctrl);
    EXPECT_FALSE(pause[0].bios.has_value());
    // Unlike the pause key, this one also has a BIOS code: the table above expects 0 and 0x72 for
    // the same byte.
    const auto printer = decode("\x10");
    EXPECT_EQ(printer[0].press.makeCode, makeCode::printScreen);
}

// A cursor report and a modified F3 both end in R, so the bytes alone can't tell them apart. Only
// the pending request decides, and the report that answers it uses it up.
TEST(KeyDecoder, CursorReportOnlyWhileAwaited) {
    KeyDecoder d(true);
    d.expectCursorReport();
    for (char c : std::string("x\x1b[12;40R")) d.feed(static_cast<uint8_t>(c));
    const auto report = d.takeCursorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->row, 12);
    EXPECT_EQ(report->column, 40);
    EXPECT_EQ(d.takeKeys().size(), 1u);  // the key before it is kept
    for (char c : std::string("\x1b[1;2R")) d.feed(static_cast<uint8_t>(c));  // Shift+F3 later
    EXPECT_FALSE(d.takeCursorReport().has_value());
    EXPECT_EQ(d.takeKeys().size(), 1u);
}

// The low four bits of an attribute are the foreground, the next three the background and the top
// bit is blink. PC colours hold blue in bit 0 and red in bit 2, ANSI the reverse: 0x94 has
// foreground 4, which becomes 31, and background 1, which becomes 44. Without colour only blink is
// left.
TEST(TerminalRenderer, ColoursAndGlyphs) {
    EXPECT_EQ(TerminalRenderer::sgr(0x0E, true), "\x1b[0;93;40m");  // yellow: bright brown
    EXPECT_EQ(TerminalRenderer::sgr(0x0F, true), "\x1b[0;97;40m");
    EXPECT_EQ(TerminalRenderer::sgr(0x07, true), "\x1b[0;37;40m");
    EXPECT_EQ(TerminalRenderer::sgr(0x94, true), "\x1b[0;31;44;5m");  // blinking red on blue
    EXPECT_EQ(TerminalRenderer::sgr(0x8E, false), "\x1b[0;5m");
    TerminalRenderer r({.utf8 = true, .colour = true}, 25, 80);
    // Sent raw, 0x1B, 0x07 and 0x0A would be escape, bell and line feed, so they must come out as
    // glyphs.
    const uint8_t bytes[] = {0x01, 0x1B, 0x9B, 0x07, 0x0A};
    r.writeCells(2, 3, bytes, sizeof bytes, 0x07);
    const std::string out = r.take();
    EXPECT_NE(out.find("\x1b[2;3H"), std::string::npos);
    EXPECT_NE(out.find("☺←¢•◙"), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos);  // no byte reaches the terminal as a control
    EXPECT_EQ(out.find('\n'), std::string::npos);
}

TEST(TerminalRenderer, ScrollPaintsTheNewRow) {
    TerminalRenderer r({.utf8 = true, .colour = true}, 25, 10);
    r.scrollUp(1, 24, 0x0E);
    const std::string out = r.take();
    // A line feed on the bottom margin of the scroll region moves only rows 1 to 24. rfind with
    // position 0 tests for a prefix.
    EXPECT_EQ(out.rfind("\x1b[1;24r\x1b[24;1H\n\x1b[24;1H", 0), 0u);
    EXPECT_NE(out.find("\x1b[0;93;40m          "), std::string::npos);
}

TEST(TerminalRenderer, RepaintDrawsWhatWasWrittenAndScrolled) {
    TerminalRenderer r({.utf8 = true, .colour = false}, 4, 10);
    const uint8_t a[] = {'a', 'b'}, z[] = {'z'};
    r.writeCells(2, 1, a, 2, 0x07);
    r.writeCells(3, 5, z, 1, 0x0F);
    r.scrollUp(1, 3, 0x07);  // "ab" to row 1, "z" to row 2
    r.setCursorShape(CursorShape{0x20, 0});
    // Empties the output so far, so that the text checked below comes from repaint alone.
    r.take();
    r.finish();
    r.take();
    r.repaint();
    const std::string out = r.take();
    EXPECT_EQ(out.rfind("\x1b[0mab", 0), 0u) << out;  // the cursor already stands at row 1, column 1
    EXPECT_NE(out.find("\x1b[2;5H\x1b[0mz"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[4;"), std::string::npos) << out;  // nothing was ever written on row 4
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);  // the cursor hidden again, as last asked
}

namespace {
constexpr BiosKey unknownKey{0, 0xFF};
// Keeps every BIOS code in order, so a case can check both how many unknown keys a sequence gives
// and that the byte after it is still typed.
std::vector<BiosKey> biosKeys(std::string_view bytes, bool thenTimeout = false) {
    std::vector<BiosKey> keys;
    for (const DecodedKey& key : decode(bytes, thenTimeout))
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
        {"\x1b[[A", {{0, 0x3B}}},                           // the Linux console's F1
        {"\x1b[[E", {{0, 0x3F}}},                           // and F5
        {"\x1b[[Z", {unknownKey}},
        {"\x1b[M !\"5", {unknownKey, {'5', 0x06}}},         // an old mouse report: three bytes of any value
        {"\x1b[M\xff\x80\x90" "5", {unknownKey, {'5', 0x06}}},
        {"\x1b[<0;12;5M5", {unknownKey, {'5', 0x06}}},      // an SGR mouse report
        {"\x1bO2P", {unknownKey}},                          // a modified SS3 key
        {"\x1b[" + std::string(100, '1') + "~5", {unknownKey, {'5', 0x06}}},  // over-long, then its final byte
        {"\x1b[12\r", {unknownKey, {0x0D, 0x1C}}},          // cut by a control: it acts after the one beep
    };
    for (const Case& c : cases) EXPECT_EQ(biosKeys(c.bytes), c.keys) << c.bytes.substr(1);
    EXPECT_EQ(biosKeys("\x1b[" + std::string(100, '1'), true), std::vector<BiosKey>{unknownKey});  // no final byte at all
}

// Scan code 0 marks a typed character. It separates a typed note glyph, 0x0D with 0, from Enter,
// 0x0D with 0x1C, and alpha, 0xE0 with 0, from a cursor key.
TEST(KeyDecoder, TypedGlyphsAreCharactersAndMalformedUtf8IsOneUnknownKey) {
    struct Case {
        std::string bytes;
        std::vector<BiosKey> keys;
    };
    const Case cases[] = {
        {"♥", {{0x03, 0}}}, {"♪", {{0x0D, 0}}}, {"←", {{0x1B, 0}}}, {"◘", {{0x08, 0}}}, {"‼", {{0x13, 0}}},
        {"α", {{0xE0, 0}}}, {"≡", {{0xF0, 0}}}, {"é", {{0x82, 0}}},  // never an extended key's prefix
        {"\xC0\x8D", {unknownKey}},              // an overlong CR
        {"\xE0\x80\x8D", {unknownKey}},          // and a longer one
        {"\xED\xA0\x80", {unknownKey}},          // a surrogate
        {"\xF4\x90\x80\x80", {unknownKey}},      // above U+10FFFF
        {"\xF5\x80\x80\x80", {unknownKey}},
        {"\x80", {unknownKey}},                  // a stray continuation byte
        {"\xC3" "a", {unknownKey, {'a', 0x1E}}},  // cut short by a plain byte, which counts
    };
    for (const Case& c : cases) EXPECT_EQ(biosKeys(c.bytes), c.keys) << c.bytes;
    for (const DecodedKey& key : decode("♥‼⌂")) {  // no glyph is a watch key
        EXPECT_FALSE(key.press.ctrl);
        EXPECT_NE(key.press.makeCode, makeCode::numLock);
    }
}

TEST(KeyDecoder, ACursorReportIsTakenHoweverLateItComes) {
    KeyDecoder d(true);
    d.expectCursorReport();
    // An ordinary key in between must not cancel the request.
    d.feed('x');
    EXPECT_EQ(d.takeKeys().size(), 1u);
    for (char c : std::string("\x1b[5;3R")) d.feed(static_cast<uint8_t>(c));  // long after the request
    EXPECT_TRUE(d.takeKeys().empty());
    ASSERT_TRUE(d.takeCursorReport().has_value());
    for (char c : std::string("\x1b[5;3R")) d.feed(static_cast<uint8_t>(c));  // a second one is a key
    EXPECT_EQ(d.takeKeys().size(), 1u);
}

TEST(Cp437, Utf8IsDecodedStrictly) {
    EXPECT_EQ(cp437::decodeUtf8("A"), U'A');
    EXPECT_EQ(cp437::decodeUtf8("é"), U'é');
    EXPECT_EQ(cp437::decodeUtf8("⌂"), U'⌂');
    EXPECT_EQ(cp437::decodeUtf8("\xF4\x8F\xBF\xBF"), U'\U0010FFFF');
    // The overlong entries sit just below the limit for their length: E0 9F BF would be U+07FF,
    // which fits in two bytes, and F0 8F BF BF would be U+FFFF, which fits in three.
    for (const char* malformed : {"\xC0\x8D", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xED\xBF\xBF",
                                  "\xF4\x90\x80\x80", "\xC3", "\xC3\x41", "\x80", ""})
        EXPECT_FALSE(cp437::decodeUtf8(malformed).has_value()) << malformed;
    // Text conversion gives one question mark for each bad byte, while the key decoder gives one
    // unknown key for the whole sequence.
    EXPECT_EQ(cp437::fromUtf8("1\xC0\x8D" "2"), "1??2");  // an overlong CR never cuts a command line
}
