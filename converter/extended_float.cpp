/*
 * Multiplies and rounds non-negative values whose significand has bit 63 set unless they are zero.
 * Conversion from an integer sets up that form and multiplication keeps it, so the leading bit has
 * the weight 2^(exponent + 63). Ask reachesDoubleMax before roundToDouble, which has no case for
 * overflow.
 */
#include "converter/extended_float.h"

#include <bit>

namespace velmorique {

namespace {
using u128 = unsigned __int128;

// value / 2^shift rounded to nearest, ties to even; shift in 1..127.
u128 shiftRounded(u128 value, int shift) {
    const u128 quotient = value >> shift;
    const u128 remainder = value & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    // 5 / 2 is a tie with the even quotient 2 and stays 2; 7 / 2 is a tie at 3 and goes up to 4.
    if (remainder > half || (remainder == half && (quotient & 1))) return quotient + 1;
    return quotient;
}
}  // namespace

Extended Extended::fromInteger(uint64_t n) {
    if (n == 0) return {};
    const int lead = std::countl_zero(n);
    // 1 becomes 2^63 * 2^-63. Zero has left already, since its 64 leading zeros would be an
    // invalid shift.
    return {n << lead, -lead};
}

Extended multiplyRounded(Extended a, Extended b) {
    if (a.isZero() || b.isZero()) return {};
    const u128 product = static_cast<u128>(a.significand) * b.significand;
    // The product lies in [2^126, 2^128), so one of the two shifts leaves exactly 64 bits.
    const int shift = (product >> 127) ? 64 : 63;
    u128 rounded = shiftRounded(product, shift);
    int32_t exponent = a.exponent + b.exponent + shift;
    // Rounding up can carry to 2^64; halving that is exact and sets bit 63 again.
    if (rounded >> 64) {
        rounded >>= 1;
        ++exponent;
    }
    return {static_cast<uint64_t>(rounded), exponent};
}

bool reachesDoubleMax(Extended value) {
    // The largest finite double is (2^53 - 1) * 2^971 = 0xFFFFFFFFFFFFF800 * 2^960.
    constexpr uint64_t maxSignificand = 0xFFFFFFFFFFFFF800u;
    constexpr int32_t maxExponent = 960;
    if (value.isZero()) return false;
    if (value.exponent != maxExponent) return value.exponent > maxExponent;
    return value.significand >= maxSignificand;
}

double roundToDouble(Extended value) {
    if (value.isZero()) return 0.0;
    const int32_t leadExponent = value.exponent + 63;
    if (leadExponent >= -1022) {
        u128 significand = shiftRounded(value.significand, 11);
        int32_t biased = leadExponent + 1023;
        // A carry to 2^53 needs one bit too many, so it becomes 2^52 with the next exponent.
        if (significand >> 53) {
            significand >>= 1;
            ++biased;
        }
        const uint64_t bits = (static_cast<uint64_t>(biased) << 52) | (static_cast<uint64_t>(significand) & ((uint64_t{1} << 52) - 1));
        return std::bit_cast<double>(bits);
    }
    // Subnormal: count in units of 2^-1074; a carry into 2^52 makes the smallest normal.
    const int shift = -1074 - value.exponent;
    // Beyond a shift of 64 the value is less than half a unit.
    if (shift > 64) return 0.0;
    const uint64_t units = static_cast<uint64_t>(shiftRounded(static_cast<u128>(value.significand) << 1, shift + 1));
    return std::bit_cast<double>(units);
}

}  // namespace velmorique
