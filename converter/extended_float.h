#pragma once
// The 80-bit extended format's arithmetic in software: a 64-bit significand, every
// product rounded to nearest with ties to even, whatever the CPU's own mode.
#include <cstdint>

namespace velmorique {

struct Extended {
    uint64_t significand = 0;  // bit 63 set unless the value is zero
    int32_t exponent = 0;      // value = significand * 2^exponent

    static Extended fromInteger(uint64_t n);
    bool isZero() const { return significand == 0; }
};

Extended multiplyRounded(Extended a, Extended b);

// True when the value is at least the largest finite double.
bool reachesDoubleMax(Extended value);

// The value rounded to a double, to nearest, ties to even; subnormals included.
// Only for values below the largest finite double.
double roundToDouble(Extended value);

}  // namespace velmorique
