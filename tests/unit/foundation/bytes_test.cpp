#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>

#include "foundation/bytes.h"

using namespace velmorique;

// Every length the piecewise moves treat differently, to a place before, after and on the
// source, compared with memmove on a copy.
TEST(Bytes, MovesLikeMemmoveAtEveryShortLengthAndOverlap) {
    for (std::size_t count = 0; count <= 40; ++count) {
        for (const int shift : {-9, -3, -1, 0, 1, 4, 17}) {
            char buffer[128], expected[128];
            std::iota(buffer, buffer + sizeof buffer, 0);
            std::memcpy(expected, buffer, sizeof buffer);
            const std::size_t from = 48, to = static_cast<std::size_t>(48 + shift);
            std::memmove(expected + to, expected + from, count);
            moveBytes(buffer + to, buffer + from, count);
            ASSERT_EQ(std::string(buffer, sizeof buffer), std::string(expected, sizeof expected))
                << count << " bytes shifted by " << shift;
        }
    }
}

// A control byte at every position of texts of every short length, and none at all; bytes
// at or above the bound after it, and high bytes, must not hide it or be taken for it.
TEST(Bytes, FindsTheFirstByteBelowTheBound) {
    for (std::size_t count = 0; count <= 40; ++count) {
        std::string text(count, 'x');
        for (std::size_t i = 0; i < count; i += 2) text[i] = static_cast<char>(0xE0 | i);
        EXPECT_EQ(firstByteBelow(text.data(), count, 14), count) << count;
        for (std::size_t at = 0; at < count; ++at) {
            std::string marked = text;
            marked[at] = '\r';
            if (at + 1 < count) marked[at + 1] = '\0';  // below the bound too, but later
            EXPECT_EQ(firstByteBelow(marked.data(), count, 14), at) << count << " " << at;
            marked[at] = 14;  // the bound itself is no hit
            EXPECT_EQ(firstByteBelow(marked.data(), count, 14), at + 1 < count ? at + 1 : count) << count << " " << at;
        }
    }
}

namespace {

// The plain way: a byte at a time.
std::size_t firstByteBelowByteByByte(const char* p, std::size_t count, uint8_t bound) {
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<uint8_t>(p[i]) < bound) return i;
    return count;
}

// Mostly bytes at or just above the bound, bound + 128 and up (whose subtraction sets the
// high bit) and the highest bytes; now and then one below it.
char byteAround(std::mt19937& rng, unsigned bound, std::size_t count) {
    const auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    if (pick(static_cast<unsigned>(count) + 2) == 0) return static_cast<char>(pick(bound));
    switch (pick(4)) {
        case 0: return static_cast<char>(std::min(bound + pick(3), 255u));
        case 1: return static_cast<char>(std::min(128 + bound + pick(3), 255u));
        case 2: return static_cast<char>(255 - pick(3));
        default: return static_cast<char>(bound + pick(256 - bound));
    }
}

}  // namespace

// For every bound, random texts of every short length in storage of their exact size (so
// that a read past the end shows under the address sanitizer): the word scan finds what
// the byte loop finds.
TEST(Bytes, FindsWhatTheByteLoopFinds) {
    std::mt19937 rng(128);
    for (unsigned bound = 1; bound <= 128; ++bound) {
        for (std::size_t count = 0; count <= 40; ++count) {
            for (int trial = 0; trial < 20; ++trial) {
                const auto text = std::make_unique<char[]>(count);
                for (std::size_t i = 0; i < count; ++i) text[i] = byteAround(rng, bound, count);
                const auto b = static_cast<uint8_t>(bound);
                ASSERT_EQ(firstByteBelow(text.get(), count, b), firstByteBelowByteByByte(text.get(), count, b))
                    << "bound " << bound << ", " << count << " bytes: " << std::string(text.get(), count);
            }
        }
    }
}

// Every length to 40, in storage of its exact size (a read past the end shows under the
// address sanitizer), bytes around the bound as for firstByteBelow and, now and then, the
// byte sought or one that differs from it in one bit only (the borrows of the word test):
// the joined scan finds what the byte loop finds.
TEST(Bytes, FirstByteBelowOrEqualFindsWhatTheByteLoopFinds) {
    std::mt19937 rng(44);
    // Powers of two with a sought byte from the bound to below twice it take the one-test way.
    for (const unsigned bound : {1u, 0x20u, 0x2Du, 0x40u, 0x80u}) {
        for (const unsigned sought : {0u, 1u, 0x20u, 0x2Cu, 0x3Fu, 0x40u, 0x7Fu, 0x80u, 0xFFu}) {
            for (std::size_t count = 0; count <= 40; ++count) {
                for (int trial = 0; trial < 50; ++trial) {
                    const auto text = std::make_unique<char[]>(count);
                    std::size_t expected = count;
                    for (std::size_t i = 0; i < count; ++i) {
                        const unsigned pick = rng() % 8;
                        const unsigned b = pick == 0 && trial % 2 == 1 ? sought
                                           : pick < 4                  ? (sought ^ (1u << (rng() % 8))) & 0xFF
                                                      : static_cast<uint8_t>(byteAround(rng, bound, count));
                        text[i] = static_cast<char>(b);
                        if (expected == count && (b < bound || b == sought)) expected = i;
                    }
                    ASSERT_EQ(firstByteBelowOrEqual(text.get(), count, static_cast<uint8_t>(bound),
                                                    static_cast<uint8_t>(sought)),
                              expected)
                        << "bound " << bound << ", byte " << sought << ", " << count << " bytes";
                }
            }
        }
    }
}
