#pragma once
// Code page 437: every byte's PC glyph, and the way back from Unicode.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorique::cp437 {

char32_t glyph(uint8_t byte);
// The byte whose glyph is the code point; bytes 00h..1Fh and 7Fh are never returned
// for control code points, only for their glyphs.
std::optional<uint8_t> fromUnicode(char32_t codePoint);
// The one UTF-8 encoder: writes the code point's sequence at out, which has room for four
// bytes, and returns its end. Inline, as the page's text writer calls it for every glyph.
inline char* writeUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}
void appendUtf8(std::string& out, char32_t codePoint);
// The length of the UTF-8 sequence that the byte leads, or 0 for a byte that leads none
// (a continuation byte, C0h and C1h, F5h and above).
int utf8SequenceLength(uint8_t lead);
// The code point of one whole UTF-8 sequence; nothing when it is malformed: a broken
// continuation, an overlong form (C0h 8Dh for a CR), a surrogate, or above U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view sequence);
// The glyph as the terminal shows it: UTF-8, or ASCII with '?' for what has no ASCII form.
void appendGlyph(std::string& out, uint8_t byte, bool utf8);
// UTF-8 text (a command line) to code page 437 bytes; what has no byte becomes '?'.
std::string fromUtf8(std::string_view text);

}  // namespace velmorique::cp437
