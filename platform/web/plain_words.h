#pragma once
// The page's texts are megabytes, nearly all plain ASCII: where a word of eight bytes needs
// no translation it is copied whole, and only the other bytes are looked at one by one.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmorique {

// Copies the text's words from at on to out, eight bytes at a time, and of the first word
// that holds a byte to be looked at alone the bytes before it; returns where that byte
// stands (the text's size when none is left). bytesToLookAt gives a word's mask: the high
// bit of each byte that needs a look, exact at least at the lowest such byte (the masks'
// borrows and carries run upward). A whole word is stored each time, so out needs room for
// eight bytes wherever the text has eight left; the page's lines are short, and a line
// end in every other word would otherwise send the rest of the word through the bytes'
// loop.
template <typename WordMask>
std::size_t copyPlainWords(char*& out, std::string_view text, std::size_t at, WordMask bytesToLookAt) {
    static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");
    uint64_t word;
    while (text.size() - at >= sizeof word) {
        std::memcpy(&word, text.data() + at, sizeof word);
        std::memcpy(out, &word, sizeof word);
        if (const uint64_t looks = bytesToLookAt(word)) {
            const auto plain = static_cast<std::size_t>(std::countr_zero(looks) / 8);
            out += plain;
            return at + plain;
        }
        out += sizeof word;
        at += sizeof word;
    }
    return at;
}

}  // namespace velmorique
