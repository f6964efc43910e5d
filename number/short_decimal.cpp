// The reader's shortcut: an entry whose number is a short plain decimal, as nearly every
// entry is, is read and rounded in exact integer arithmetic, without the extended scaling
// and without the double in between. Every other text takes the plain way,
// toLong32(readNumber(text)).
//
// Why the shortcut gives what the extended arithmetic and toLong32 give.
//
// It takes only texts shorter than the reader's 128 working characters whose number is
// [sign] digits [. digits] [E|D [sign] up to three digits], with at most 19 mantissa
// digits, and blanks (blank, tab, line feed, carriage return) passed over after the sign,
// between and beside the digits and the point, and around the exponent's letter and sign,
// as the extended way passes them over; the number ends at the first other character,
// which is no suffix that could fail. So the significand holds every digit (nothing is
// dropped), and the exact value is v = N * 10^k for the digits N.
//
// Radix numbers. It also takes "&H", "&O" or "&" (octal) followed by at most eight digits
// of the radix and no sign, the number ending at the first character that is no such
// digit: the value is below 2^32, so no error 6 can come, and a suffix that would fail
// ("%" above FFFFh, "&" from 2^31 on) is left to the extended way. The value is then the
// extended way's: the number as a signed 16-bit pattern up to FFFFh unless "&" follows,
// else as a signed 32-bit one, and toLong32 of that integer is the integer itself.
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
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Eight digits in one step, the common run of an integer taken whole: when the text holds
// eight more bytes before end and all of them are digits, value * 10^8 plus their number,
// which is what eight steps of value * 10 + d give (modulo 2^64, as those steps are).
//
// Why the test finds exactly eight digits. For each byte b of the word, the result's high
// nibble is b's and its low nibble is the high nibble of b + 6 (the masks keep each nibble
// in its byte, and the shift moves a byte's high nibble only into its own low one). A carry
// into a byte comes only from a byte at FAh or above, whose high nibble F already fails.
// So 33h in every byte means 30h <= b and b + 6 <= 3Fh: b is '0' to '9'. The number: with
// the digits d0 (first, lowest address) to d7, w * 10 + (w >> 8) holds 10 d0 + d1 in its
// byte 0, 10 d2 + d3 in byte 2 and so on (each below 100, so nothing crosses a byte kept);
// the two masked products then gather those four pairs with 10^6, 10^4, 10^2 and 1 into the
// word's upper half, below 10^8 < 2^32.
[[gnu::always_inline]] inline const char* accumulateEightDigits(const char* p, const char* end, uint64_t& value,
                                                                int& count) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t nibbles = 0xF0F0F0F0F0F0F0F0u, sixes = 0x0606060606060606u;
        if (end - p < 8) return p;
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (((word & nibbles) | (((word + sixes) & nibbles) >> 4)) != 0x3333333333333333u) return p;
        word -= 0x3030303030303030u;
        word = word * 10 + (word >> 8);
        constexpr uint64_t pairs = 0x000000FF000000FFu;
        constexpr uint64_t outer = 100 + (uint64_t{1000000} << 32), inner = 1 + (uint64_t{10000} << 32);
        value = value * 100000000 + ((((word & pairs) * outer) + (((word >> 16) & pairs) * inner)) >> 32);
        count += 8;
        p += 8;
    }
    return p;
}

// Accumulates the digits from p on into value and counts them, passing over the blanks
// between them; returns where the digits and blanks end (at the latest at the zero byte
// behind the text).
const char* accumulateDigits(const char* p, uint64_t& value, int& count) {
    for (;; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        if (const unsigned d = c - unsigned{'0'}; d < 10) {
            value = value * 10 + d;
            ++count;
        } else if (!isDecimalBlank(c)) {
            return p;
        }
    }
}

const char* skipDecimalBlanks(const char* p) {
    while (isDecimalBlank(static_cast<uint8_t>(*p))) ++p;
    return p;
}

// Reads the shape the shortcut takes; false for anything else. At most 19 mantissa digits
// in all, so every significant one is kept and N stays below 10^19.
// p is past the leading blanks of a text shorter than the working characters, which ends
// at end. Only the eight-digit step tests for the end: the zero byte behind the text ends
// every other rule, as a zero byte inside it does.
bool scanShortDecimal(const char* p, const char* end, ShortDecimal& n) {
    const auto at = [&] { return static_cast<uint8_t>(*p); };
    const uint8_t sign = at();
    n.negative = sign == '-';
    p += (sign == '-') | (sign == '+');
    int mantissaDigits = 0;
    // The digits before the point, the one long run of most entries, eight a step first.
    p = accumulateDigits(accumulateEightDigits(p, end, n.whole, mantissaDigits), n.whole, mantissaDigits);
    if (at() == '.') {
        n.hasPoint = true;
        p = accumulateDigits(p + 1, n.fraction, n.fractionDigits);
        mantissaDigits += n.fractionDigits;
    }
    // 1 to 19 digits, in one unsigned comparison.
    if (static_cast<unsigned>(mantissaDigits) - 1 >= static_cast<unsigned>(significandDigits)) return false;
    // Only 'E', 'e', 'D' and 'd' become 'e' (65h) with the case bit and the low bit set.
    if ((at() | 0x21) == 'e') {
        n.hasExponent = true;
        p = skipDecimalBlanks(p + 1);
        bool negative = false;
        if (at() == '+' || at() == '-') negative = *p++ == '-';
        uint64_t magnitude = 0;
        int digits = 0;
        p = accumulateDigits(p, magnitude, digits);
        if (digits > 3) return false;
        n.exponent = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
    }
    n.next = at();  // no blank: the digits' scans pass over every one
    return true;
}

bool suffixPasses(const ShortDecimal& n, int64_t rounded) {
    // The common end, the text's own, and every other byte outside the suffixes' range, in
    // one unsigned comparison.
    if (static_cast<unsigned>(n.next) - '%' > unsigned{'@' - '%'}) return true;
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
// lies nearer than 2^-20 to a half-integer without being one. fraction is below scale, so
// its distance from the half, |2 fraction - scale| = |fraction - (scale - fraction)| in
// units of 1/scale, is found in 64 bits; and for integers d and s >= 1, d * 2^19 < s
// exactly when d <= (s - 1) / 2^19, rounded down, which cannot overflow.
uint64_t roundedHalfEven(uint64_t whole, uint64_t fraction, uint64_t scale) {
    const uint64_t rest = scale - fraction;
    if (fraction == rest) return whole + (whole & 1);
    const bool above = fraction > rest;
    const uint64_t distance = above ? fraction - rest : rest - fraction;
    if (distance <= (scale - 1) >> 19) return notSure;
    return whole + above;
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

int radixDigit(uint8_t c, bool hexadecimal) {
    if (const unsigned d = c - unsigned{'0'}; d < (hexadecimal ? 10u : 8u)) return static_cast<int>(d);
    if (const unsigned letter = (c | 0x20u) - unsigned{'a'}; hexadecimal && letter < 6)
        return static_cast<int>(letter) + 10;
    return -1;
}

// The radix digits from p on accumulated into number; returns where they end. A loop for
// each radix, so that no digit's step tests which one it is.
template <bool hexadecimal>
const char* accumulateRadixDigits(const char* p, uint64_t& number) {
    for (int d; (d = radixDigit(static_cast<uint8_t>(*p), hexadecimal)) >= 0; ++p)
        number = number * (hexadecimal ? 16 : 8) + static_cast<unsigned>(d);
    return p;
}

// A radix number of up to eight digits, p at its "&"; notShort for anything else.
int64_t readShortRadix(const char* p) {
    ++p;
    const auto letter = static_cast<uint8_t>(*p | 0x20);
    const bool hexadecimal = letter == 'h';
    p += hexadecimal || letter == 'o';
    uint64_t number = 0;
    const char* const first = p;
    p = hexadecimal ? accumulateRadixDigits<true>(p, number) : accumulateRadixDigits<false>(p, number);
    const auto digits = p - first;
    const auto suffix = static_cast<uint8_t>(*p);
    if (digits > 8 || suffix == '+' || suffix == '-') return notShort;  // a sign comes before any digit
    if ((suffix == '%' && number > 0xFFFF) || (suffix == '&' && number >= (uint64_t{1} << 31))) return notShort;
    if (number <= 0xFFFF && suffix != '&') return static_cast<int16_t>(static_cast<uint16_t>(number));
    return static_cast<int32_t>(static_cast<uint32_t>(number));
}

int64_t readShortDecimal(const char* p, const char* end) {
    ShortDecimal n;
    if (!scanShortDecimal(p, end, n)) return notShort;
    const uint64_t magnitude = roundedMagnitude(n);
    if (magnitude > uint64_t{INT32_MAX} + n.negative) return notShort;  // notSure included
    const int64_t rounded = n.negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (!suffixPasses(n, rounded)) return notShort;
    return rounded;
}

// The shortcut of the number's kind: a radix number after the leading blanks, else a decimal.
int64_t readShortNumber(const Text& text) {
    if (text.length() >= workingLength) return notShort;
    const char* p = text.terminated();
    while (isLeadingBlank(static_cast<uint8_t>(*p))) ++p;
    if (*p == '&') return readShortRadix(p);
    return readShortDecimal(p, text.terminated() + text.length());
}

}  // namespace

int32_t readLong32(const Text& text) {
    if (const int64_t quick = readShortNumber(text); quick != notShort) return static_cast<int32_t>(quick);
    return toLong32(readNumber(text));
}

}  // namespace velmorique
