#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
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
