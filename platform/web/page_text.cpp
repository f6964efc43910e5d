#include "platform/web/page_text.h"

#include <cstdint>

#include "platform/shared/cp437.h"

namespace velmorique {

namespace {

// Writes the text at out, which has room for three bytes a byte, and returns its end. It
// stays out of line and holds nothing to destroy: in a browser build a call made while a
// string is alive goes through an exception trampoline in JavaScript, which would cost
// more than the glyph itself, and a long batch writes millions of them.
[[gnu::noinline]] char* writePageText(char* out, std::string_view bytes) {
    for (const char ch : bytes) {
        switch (const auto c = static_cast<uint8_t>(ch)) {
            case '\r':
            case 0x07: break;
            case '\n':
            case 0x0C: *out++ = '\n'; break;
            case '\t': *out++ = '\t'; break;
            default: out = c >= 0x20 && c < 0x7F ? (*out = ch, out + 1) : cp437::writeUtf8(out, cp437::glyph(c)); break;
        }
    }
    return out;
}

}  // namespace

std::string pageText(std::string_view bytes) {
    std::string text(bytes.size() * 3, '\0');
    text.resize(static_cast<std::size_t>(writePageText(text.data(), bytes) - text.data()));
    return text;
}

}  // namespace velmorique
