#include "platform/web/page_text.h"

#include <cstdint>

#include "platform/shared/cp437.h"
#include "platform/web/plain_words.h"

namespace velmorique {

namespace {

char* writeByte(char* out, char ch, std::size_t& lines) {
    switch (const auto c = static_cast<uint8_t>(ch)) {
        case '\r':
        case 0x07: return out;
        case '\n':
        case 0x0C:
            *out = '\n';
            ++lines;
            return out + 1;
        case '\t': *out = '\t'; return out + 1;
        default: return c >= 0x20 && c < 0x7F ? (*out = ch, out + 1) : cp437::writeUtf8(out, cp437::glyph(c));
    }
}

// The word's bytes that are not printable ASCII (20h..7Eh), which stands for itself: a
// byte with its high bit set, one below 20h (which borrows) and 7Fh (which carries into its
// high bit) each leave their high bit set.
uint64_t unprintableBytes(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t highBits = 0x8080808080808080;
    return (word | (word - 0x20 * ones) | (word + ones)) & highBits;
}

// Writes the text at out, which has room for three bytes a byte, and returns its end. A
// batch's output is millions of bytes, nearly all of them printable ASCII: they are copied
// eight at a time, and only the others are looked at one by one. Three bytes a byte leave
// room for the whole words the copy stores. It stays out of line and
// holds nothing to destroy: in a browser build a call made while a string is alive goes
// through an exception trampoline in JavaScript, which would cost more than the text.
// A program's lines end in CR LF, one every dozen bytes or so of a batch's output: the pair
// is taken at one look, not as two bytes each ending a run of words.
[[gnu::noinline]] char* writePageText(char* out, std::string_view bytes, std::size_t& lines) {
    for (std::size_t at = 0; (at = copyPlainWords(out, bytes, at, unprintableBytes)) < bytes.size();) {
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            *out++ = '\n';
            ++lines;
            at += 2;
        } else {
            out = writeByte(out, bytes[at++], lines);
        }
    }
    return out;
}

}  // namespace

PageText pageText(std::string_view bytes, std::string& room) {
    if (room.size() < bytes.size() * 3) room.resize(bytes.size() * 3);
    std::size_t lines = 0;
    const char* const end = writePageText(room.data(), bytes, lines);
    return {std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), lines};
}

}  // namespace velmorique
