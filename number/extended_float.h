#pragma once
// The 80-bit extended format's arithmetic in software: a 64-bit significand, every
// product rounded to nearest with ties to even, whatever the CPU's own mode.
// __builtin_bit_cast stands for std::bit_cast, which the C++ library of the WebAssembly
// toolchain lacks.
#include <bit>
#include <cstdint>

namespace velmorique {

struct Extended {
    uint64_t significand = 0;  // bit 63 set unless the value is zero
    int32_t exponent = 0;      // value = significand * 2^exponent

    static Extended fromInteger(uint64_t n);  // exact
    bool isZero() const { return significand == 0; }
};

namespace detail {
using u128 = unsigned __int128;

// value / 2^shift rounded to nearest, ties to even; shift in 1..127.
inline u128 shiftRounded(u128 value, int shift) {
    const u128 quotient = value >> shift;
    const u128 remainder = value & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1))) return quotient + 1;
    return quotient;
}
}  // namespace detail

inline Extended Extended::fromInteger(uint64_t n) {
    if (n == 0) return {};
    const int lead = std::countl_zero(n);
    return {n << lead, -lead};
}

// a * b, rounded to 64 significant bits, to nearest, ties to even.
inline Extended multiplyRounded(Extended a, Extended b) {
    if (a.isZero() || b.isZero()) return {};
    const detail::u128 product = static_cast<detail::u128>(a.significand) * b.significand;
    const int shift = (product >> 127) ? 64 : 63;
    detail::u128 rounded = detail::shiftRounded(product, shift);
    int32_t exponent = a.exponent + b.exponent + shift;
    if (rounded >> 64) {
        rounded >>= 1;
        ++exponent;
    }
    return {static_cast<uint64_t>(rounded), exponent};
}

// True when the value is at least the largest finite double.
inline bool reachesDoubleMax(Extended value) {
    // The largest finite double is (2^53 - 1) * 2^971 = 0xFFFFFFFFFFFFF800 * 2^960.
    constexpr uint64_t maxSignificand = 0xFFFFFFFFFFFFF800u;
    constexpr int32_t maxExponent = 960;
    if (value.isZero()) return false;
    if (value.exponent != maxExponent) return value.exponent > maxExponent;
    return value.significand >= maxSignificand;
}

// The value rounded to a double, to nearest, ties to even; subnormals included.
// Only for values below the largest finite double.
inline double roundToDouble(Extended value) {
    if (value.isZero()) return 0.0;
    const int32_t leadExponent = value.exponent + 63;
    if (leadExponent >= -1022) {
        detail::u128 significand = detail::shiftRounded(value.significand, 11);
        int32_t biased = leadExponent + 1023;
        if (significand >> 53) {
            significand >>= 1;
            ++biased;
        }
        const uint64_t bits =
            (static_cast<uint64_t>(biased) << 52) | (static_cast<uint64_t>(significand) & ((uint64_t{1} << 52) - 1));
        return __builtin_bit_cast(double, bits);
    }
    // Subnormal: count in units of 2^-1074; a carry into 2^52 makes the smallest normal.
    const int shift = -1074 - value.exponent;
    if (shift > 64) return 0.0;
    const uint64_t units =
        static_cast<uint64_t>(detail::shiftRounded(static_cast<detail::u128>(value.significand) << 1, shift + 1));
    return __builtin_bit_cast(double, units);
}

}  // namespace velmorique
