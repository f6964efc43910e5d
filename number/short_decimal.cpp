// The reader's shortcut: an entry whose number is a short plain decimal, as nearly every
// entry is, is read and rounded in exact integer arithmetic, without the extended scaling
// and without the double in between. Every other text takes the plain way,
// toLong32(readNumber(text)).
//
// Why the shortcut gives what the extended arithmetic and toLong32 give.
//
// It takes only texts shorter than the reader's 128 working characters whose number is
// [sign] digits [. digits] [E|D [sign] up to three digits], with at most 19 mantissa
// digits, followed by the end of the text or a character that is no blank (a blank might
// continue the number) and no suffix that could fail. So the significand holds every
// digit (nothing is dropped), and the exact value is v = N * 10^k for the digits N.
//
// For k >= 0 it takes v below 2^64, an integer. For k < 0 it takes 10^-k up to 10^19.
// Either way it gives up unless the rounded v lies in the 32-bit range, so |v| < 2^31 + 1.
// The extended way multiplies the exact significand by at most three table entries, each
// within 2^-64 of its power of ten, rounding each product to 64 bits: its value e has
// |e - v| <= 2^-61 |v| < 2^-29. Rounding e to a double moves it by at most half a unit
// in the last place, at most 2^-22 below 2^32. So the double x has |x - v| < 2^-21.
//   - If v lies at least 2^-20 from every half-integer, x lies on the same side of each
//     as v, so rounding x to the nearest integer gives the rounding of v, and x is in
//     toLong32's range (whose bounds are half-integers) exactly when v is. The shortcut
//     checks that distance exactly: |2 * fraction - 10^-k| * 2^19 >= 10^-k, in integers.
//   - If v is a half-integer, it is a double, and e lies within 2^-61 |v| of it, far
//     less than half a unit in the last place (2^-54 |v|): x = v, a tie, taken to even.
//   - Nearer than 2^-20 to a half-integer but not on it, the shortcut gives up: there
//     the double's own rounding may carry x onto the half-integer (2147483647.49999999999
//     becomes 2147483647.5, out of range).
// An integer v (k >= 0, or a fraction of zero) is 1/2 from every half-integer. The
// suffix characters are checked as the extended way checks them; "@" and every suffix
// that would fail is left to the extended way, which raises its error.
#include "number/short_decimal.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "number/number_reader.h"
#include "number/reader_syntax.h"

namespace velmorique {

namespace {

using syntax::isDecimalBlank;
using syntax::isLeadingBlank;
using syntax::powersOfTen;
using syntax::significandDigits;
using syntax::workingLength;

// The largest N that N * 10^k keeps below 2^64, by k: a table, not a division per entry.
constexpr std::array<uint64_t, 20> largestScalable = [] {
    std::array<uint64_t, 20> limits{};
    for (std::size_t k = 0; k < limits.size(); ++k) limits[k] = UINT64_MAX / powersOfTen[k];
    return limits;
}();

struct ShortDecimal {
    bool negative = false;
    uint64_t whole = 0;     // the digits before the point
    uint64_t fraction = 0;  // the digits after it
    int fractionDigits = 0;
    bool hasPoint = false;
    bool hasExponent = false;
    int exponent = 0;
    uint8_t next = 0;  // the character after the number, 0 at the end of the text
};

// Accumulates the digits from p on into value; returns where they end (at the latest at
// the zero byte behind the text).
const char* accumulateDigits(const char* p, uint64_t& value) {
    for (unsigned d; (d = static_cast<uint8_t>(*p) - unsigned{'0'}) < 10; ++p) value = value * 10 + d;
    return p;
}

// Reads the shape the shortcut takes; false for anything else. At most 19 mantissa digits
// in all, so every significant one is kept and N stays below 10^19.
bool scanShortDecimal(const Text& text, ShortDecimal& n) {
    if (text.length() >= workingLength) return false;
    // No test for the end: the zero byte behind the text ends every rule, as a zero byte
    // inside it does.
    const char* p = text.terminated();
    const auto at = [&] { return static_cast<uint8_t>(*p); };
    while (isLeadingBlank(at())) ++p;
    const uint8_t sign = at();
    n.negative = sign == '-';
    p += (sign == '-') | (sign == '+');
    const char* const mantissa = p;
    p = accumulateDigits(p, n.whole);
    if (at() == '.') {
        n.hasPoint = true;
        const char* const fraction = ++p;
        p = accumulateDigits(p, n.fraction);
        n.fractionDigits = static_cast<int>(p - fraction);
    }
    // 1 to 19 digits, in one unsigned comparison.
    const auto mantissaDigits = static_cast<std::size_t>(p - mantissa - n.hasPoint);
    if (mantissaDigits - 1 >= static_cast<std::size_t>(significandDigits)) return false;
    // Only 'E', 'e', 'D' and 'd' become 'e' or 'd' with the case bit set.
    const auto folded = static_cast<uint8_t>(at() | 0x20);
    if (folded == 'e' || folded == 'd') {
        n.hasExponent = true;
        ++p;
        bool negative = false;
        if (at() == '+' || at() == '-') negative = *p++ == '-';
        uint64_t magnitude = 0;
        const char* const exponent = p;
        p = accumulateDigits(p, magnitude);
        if (p - exponent > 3) return false;
        n.exponent = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
    }
    n.next = at();
    return !isDecimalBlank(n.next);
}

bool suffixPasses(const ShortDecimal& n, int64_t rounded) {
    const bool integer = !n.hasPoint && !n.hasExponent;
    switch (n.next) {
        case '%': return integer && rounded >= -32768 && rounded <= 32767;
        case '&': return integer && rounded >= INT32_MIN && rounded <= INT32_MAX;
        case '@': return false;
        default: return true;
    }
}

// What the rounding gives where it is not sure: no magnitude of a value the shortcut takes,
// which is at most 10^19 or else a multiple of ten, and beyond every range checked.
constexpr uint64_t notSure = UINT64_MAX;

// whole + fraction / scale rounded to an integer, ties to even; notSure where that value
// lies nearer than 2^-20 to a half-integer without being one.
uint64_t roundedHalfEven(uint64_t whole, uint64_t fraction, uint64_t scale) {
    const __int128 fromHalf = static_cast<__int128>(fraction) * 2 - scale;  // 2 * fraction - 1, in units of 1/scale
    if (fromHalf == 0) return whole + (whole & 1);
    const __int128 distance = fromHalf < 0 ? -fromHalf : fromHalf;
    if (distance * (1 << 19) < scale) return notSure;
    return whole + (fromHalf > 0);
}

// The magnitude of v rounded to an integer, ties to even; notSure where v is too near a
// half-integer, or too large, to be sure.
uint64_t roundedMagnitude(const ShortDecimal& n) {
    // Without an exponent the point itself splits v into its whole and its fraction.
    if (n.exponent == 0 && n.fractionDigits == 0) return n.whole;
    if (n.exponent == 0) return roundedHalfEven(n.whole, n.fraction, powersOfTen[n.fractionDigits]);
    const uint64_t digits = n.whole * powersOfTen[n.fractionDigits] + n.fraction;  // N: below 10^19
    const int k = n.exponent - n.fractionDigits;
    if (k >= 0) {
        if (k >= static_cast<int>(powersOfTen.size()) || digits > largestScalable[k]) return notSure;
        return digits * powersOfTen[k];
    }
    if (-k >= static_cast<int>(powersOfTen.size())) return notSure;
    const uint64_t scale = powersOfTen[-k];
    return roundedHalfEven(digits / scale, digits % scale, scale);
}

// What readShortDecimal gives for an entry it leaves to the extended way: no 32-bit value.
constexpr int64_t notShort = INT64_MIN;

int64_t readShortDecimal(const Text& text) {
    ShortDecimal n;
    if (!scanShortDecimal(text, n)) return notShort;
    const uint64_t magnitude = roundedMagnitude(n);
    if (magnitude > uint64_t{INT32_MAX} + n.negative) return notShort;  // notSure included
    const int64_t rounded = n.negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (!suffixPasses(n, rounded)) return notShort;
    return rounded;
}

}  // namespace

int32_t readLong32(const Text& text) {
    if (const int64_t quick = readShortDecimal(text); quick != notShort) return static_cast<int32_t>(quick);
    return toLong32(readNumber(text));
}

}  // namespace velmorique
