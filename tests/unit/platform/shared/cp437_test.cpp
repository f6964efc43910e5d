/*
 * Checks the code page 437 tables in both directions and the UTF-8 coding around them. Bytes
 * become glyphs, or '?' beyond ASCII when UTF-8 is off; text becomes bytes, with '?' for what has
 * no byte or is malformed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/shared/cp437.h"

using namespace velmorique;

TEST(Cp437, EveryGlyphMapsBack) {
    for (int b = 1; b < 256; ++b) {
        // Byte 0 also shows as a space, so a space has two bytes it could map back to.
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
    // The expected literal is split because a hex escape would take the following 1 as another
    // digit.
    EXPECT_EQ(cp437::fromUtf8("é1€"),
              "\x82"
              "1?");
    EXPECT_EQ(cp437::fromUtf8("\xff"
                              "a\xc3"),
              "?a?");  // broken UTF-8 never reads past the text
}

TEST(Cp437, Utf8IsDecodedStrictly) {
    EXPECT_EQ(cp437::decodeUtf8("A"), U'A');
    EXPECT_EQ(cp437::decodeUtf8("é"), U'é');
    EXPECT_EQ(cp437::decodeUtf8("⌂"), U'⌂');
    EXPECT_EQ(cp437::decodeUtf8("\xF4\x8F\xBF\xBF"), U'\U0010FFFF');
    // In order: four overlong forms, a surrogate, a value above U+10FFFF, a cut sequence, a wrong
    // second byte, a lone continuation byte and empty text.
    for (const char* malformed : {"\xC0\x8D", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xED\xBF\xBF",
                                  "\xF4\x90\x80\x80", "\xC3", "\xC3\x41", "\x80", ""})
        EXPECT_FALSE(cp437::decodeUtf8(malformed).has_value()) << malformed;
    // Each of the two bad bytes gives its own '?'.
    EXPECT_EQ(cp437::fromUtf8("1\xC0\x8D"
                              "2"),
              "1??2");  // an overlong CR never cuts a command line
}
