/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8 through one 256-entry table
 * indexed by byte. Text coming in is split by its lead bytes, strictly decoded, then looked up in
 * the table in reverse; what fails either step becomes '?'.
 */
#include "platform/shared/cp437.h"

#include <array>

namespace velmorique::cp437 {

namespace {
constexpr std::array<char16_t, 256> glyphs{
#include "platform/shared/cp437_table.inc"
};
}  // namespace

char32_t glyph(uint8_t byte) { return glyphs[byte]; }

std::optional<uint8_t> fromUnicode(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
    // A linear search in which the lowest matching byte wins; byte 0 is never an answer.
    for (int b = 1; b < 256; ++b)
        if (b != 0x20 && glyphs[b] == codePoint) return static_cast<uint8_t>(b);
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t cp) {
    char sequence[4];
    out.append(sequence, writeUtf8(sequence, cp));
}

void appendGlyph(std::string& out, uint8_t byte, bool utf8) {
    const char32_t cp = glyphs[byte];
    if (utf8) return appendUtf8(out, cp);
    out.push_back(cp >= 0x20 && cp < 0x7F ? static_cast<char>(cp) : '?');
}

int utf8SequenceLength(uint8_t lead) {
    // 80h to C1h and F5h up start no valid sequence and give 0.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::optional<char32_t> decodeUtf8(std::string_view sequence) {
    const int length = sequence.empty() ? 0 : utf8SequenceLength(static_cast<uint8_t>(sequence[0]));
    if (length == 0 || static_cast<std::size_t>(length) != sequence.size()) return std::nullopt;
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<uint8_t>(sequence[0]);
    // The mask keeps the lead's payload bits: E2 82 AC starts with 2, then gives 82h and finally
    // 20ACh.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(sequence[k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (length > 1 && cp < smallest[length]) return std::nullopt;  // overlong
    // Surrogates and values past the Unicode range can be well formed bytewise, such as ED A0 80
    // for D800h, so they are refused here.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
    return cp;
}

std::string fromUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const int length = utf8SequenceLength(static_cast<uint8_t>(text[i]));
        // substr stops at the end of the text, so a truncated sequence comes out too short and
        // decodeUtf8 refuses it.
        const auto cp = length == 0 ? std::nullopt : decodeUtf8(text.substr(i, static_cast<std::size_t>(length)));
        if (!cp) {  // malformed, or cut short: one byte becomes '?'
            out.push_back('?');
            // Advancing a single byte lets reading resume at the next valid lead: E2 41 gives
            // "?A".
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        // ASCII, control codes included, passes unchanged without the table.
        if (*cp < 0x80)
            out.push_back(static_cast<char>(*cp));
        else
            out.push_back(static_cast<char>(fromUnicode(*cp).value_or('?')));
    }
    return out;
}

}  // namespace velmorique::cp437
