#pragma once
// Short runs of bytes a word at a time: finding the first byte below a bound eight bytes at
// a time, and moving the few bytes a conversion's texts hold (a result line has 17, most
// entries fewer than 16) in two pieces, without a library call for each.
//
// Why they give what a loop over the bytes and memmove give.
//
// firstByteBelow. In (word - bound * 01h...01h) & ~word & 80h...80h, let byte j be the
// first byte below the bound. No byte before it passes a borrow on (each is at or above the
// bound, and none receives one from below), so each gives b - bound, whose high bit is set
// only when b >= 128 + bound, and then ~b clears it. Byte j, receiving no borrow, gives
// 256 + b - bound >= 128, and ~b keeps that high bit since b < bound <= 128. So the lowest
// mark is byte j; bytes after it may be marked by a borrow, but they are never the lowest.
// On a little-endian machine the lowest mark is the one at the lowest address. The words
// read cover the count bytes and no more: whole words from the start, then the last eight
// bytes, which may overlap bytes already found clean; those carry no mark, so the lowest
// mark of the last word is the first byte below the bound there.
//
// moveShortBytes and moveBytes. The two pieces, one from the start and one ending at the
// end, cover every byte and, where they overlap, hold the same bytes of the source; both
// are read before either is written, so a destination overlapping the source cannot change
// what is read, and the result is what memmove gives. Three bytes at most go as the first,
// the middle and the last, which for one, two or three bytes are every byte.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmorique {

// The index of the first of the count bytes at p that meets a test, or count when none
// does: a word at a time where wordMarks sets the high bit of the first byte of a word
// that meets it and of no byte before that one, byte by byte where test says it of one.
template <typename WordMarks, typename ByteTest>
inline std::size_t firstMarkedByte(const char* p, std::size_t count, WordMarks wordMarks, ByteTest test) {
    if constexpr (std::endian::native == std::endian::little) {
        const auto marks = [&](std::size_t at) {
            uint64_t word;
            std::memcpy(&word, p + at, 8);
            return wordMarks(word);
        };
        if (count >= 8) {
            std::size_t i = 0;  // up to 16 bytes (most texts): the first word and the last
            do {
                if (const uint64_t m = marks(i)) return i + (std::countr_zero(m) >> 3);
                i += 8;
            } while (i + 8 < count);
            const std::size_t last = count - 8;
            const uint64_t m = marks(last);
            return m ? last + (std::countr_zero(m) >> 3) : count;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        if (test(static_cast<uint8_t>(p[i]))) return i;
    return count;
}

inline constexpr uint64_t everyByte = 0x0101010101010101u, everyHighBit = everyByte * 0x80;

// The index of the first of the count bytes at p that is below bound (at most 128), or
// count when there is none.
inline std::size_t firstByteBelow(const char* p, std::size_t count, uint8_t bound) {
    const uint64_t bounds = everyByte * bound;
    return firstMarkedByte(
        p, count, [&](uint64_t word) { return (word - bounds) & ~word & everyHighBit; },
        [&](uint8_t b) { return b < bound; });
}

// The index of the first of the count bytes at p that is below bound (at most 128) or is
// byte, or count when there is none, in firstByteBelow's words. A byte of
// x = word ^ (byte * 01h...01h) is zero exactly where p holds byte, and in
// (x - 01h...01h) & ~x & 80h...80h the lowest zero byte borrows and keeps its high bit under
// ~x, while no byte before it is marked: none receives a borrow, so each gives b - 1, whose
// high bit is set only when b >= 81h, which ~x clears. The two marks of a word are joined:
// neither marks a byte before the first that meets its test, and each marks that first
// byte, so the lowest mark of the two is the first byte that meets either.
//
// Where bound is a power of two of at most 64 and byte lies in [bound, 2 * bound), as for a
// control byte or a comma, one test does: flips = byte ^ bound is below bound, so b ^ flips
// differs from b only in the bits below bound's and is below bound exactly when b is, and
// equals bound exactly when b is byte. So b < bound or b == byte exactly when b ^ flips is
// below bound + 1 (at most 65), which firstByteBelow's mark finds in the flipped word.
inline std::size_t firstByteBelowOrEqual(const char* p, std::size_t count, uint8_t bound, uint8_t byte) {
    if (std::has_single_bit(bound) && bound <= 64 && byte >= bound && byte < 2 * bound) {
        const uint64_t flips = everyByte * (byte ^ bound), bounds = everyByte * (bound + 1u);
        return firstMarkedByte(
            p, count,
            [&](uint64_t word) {
                const uint64_t flipped = word ^ flips;
                return (flipped - bounds) & ~flipped & everyHighBit;
            },
            [&](uint8_t b) { return b < bound || b == byte; });
    }
    const uint64_t bounds = everyByte * bound, pattern = everyByte * byte;
    return firstMarkedByte(
        p, count,
        [&](uint64_t word) {
            const uint64_t equal = word ^ pattern;
            return ((word - bounds) & ~word & everyHighBit) | ((equal - everyByte) & ~equal & everyHighBit);
        },
        [&](uint8_t b) { return b < bound || b == byte; });
}

// Moves count bytes, at most 16, from from to to; the two may overlap. Always in line: a
// count known where it is called folds the tests away, and a call would cost more than the
// move.
[[gnu::always_inline]] inline void moveShortBytes(char* to, const char* from, std::size_t count) {
    if (count >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else if (count > 0) {
        const char first = from[0], middle = from[count / 2], last = from[count - 1];
        to[0] = first;
        to[count / 2] = middle;
        to[count - 1] = last;
    }
}

// Moves count bytes from from to to; the two may overlap. Always in line, for the output
// block's appends: most of their counts are known where they are made (the prompt, the line
// ends, the result), and the tests of the count fold away there.
[[gnu::always_inline]] inline void moveBytesInLine(char* to, const char* from, std::size_t count) {
    if (count <= 16) return moveShortBytes(to, from, count);
    if (count > 32) return static_cast<void>(std::memmove(to, from, count));
    struct Piece {
        char bytes[16];
    } head, tail;
    std::memcpy(&head, from, 16);
    std::memcpy(&tail, from + count - 16, 16);
    std::memcpy(to, &head, 16);
    std::memcpy(to + count - 16, &tail, 16);
}

// Moves count bytes from from to to; the two may overlap.
inline void moveBytes(char* to, const char* from, std::size_t count) { moveBytesInLine(to, from, count); }

}  // namespace velmorique
