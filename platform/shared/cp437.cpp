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
    for (int b = 1; b < 256; ++b)
        if (b != 0x20 && glyphs[b] == codePoint) return static_cast<uint8_t>(b);
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void appendGlyph(std::string& out, uint8_t byte, bool utf8) {
    const char32_t cp = glyphs[byte];
    if (utf8) return appendUtf8(out, cp);
    out.push_back(cp >= 0x20 && cp < 0x7F ? static_cast<char>(cp) : '?');
}

std::string fromUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + extra >= text.size())) {  // not a lead byte, or cut short
            out.push_back('?');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            ++i;
            continue;
        }
        i += extra + 1;
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else out.push_back(static_cast<char>(fromUnicode(cp).value_or('?')));
    }
    return out;
}

}  // namespace velmorique::cp437
