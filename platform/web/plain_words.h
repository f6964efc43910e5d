#pragma once
// The page's texts are megabytes, nearly all plain ASCII: where a word of eight bytes needs
// no translation it is copied whole, and only the other bytes are looked at one by one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmorique {

// Copies the text's words from at on to out, eight bytes at a time, while standsForItself
// holds for the word; returns where the first byte to be looked at alone stands (the text's
// size when none is left).
template <typename WordTest>
std::size_t copyPlainWords(char*& out, std::string_view text, std::size_t at, WordTest standsForItself) {
    uint64_t word;
    while (text.size() - at >= sizeof word) {
        std::memcpy(&word, text.data() + at, sizeof word);
        if (!standsForItself(word)) return at;
        std::memcpy(out, &word, sizeof word);
        out += sizeof word;
        at += sizeof word;
    }
    return at;
}

}  // namespace velmorique
