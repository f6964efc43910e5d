#include "number/number_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "foundation/errors.h"
#include "number/extended_float.h"
#include "number/pow10_table.h"

namespace velmorique {

namespace {

constexpr std::size_t workingLength = 128;
constexpr int significandDigits = 19;
constexpr int minScale = -346;
constexpr int maxScale = 314;
constexpr int maxExponentMagnitude = 32767;
constexpr uint64_t integerViewCap = uint64_t{1} << 50;  // x 10,000 still fits 64 bits, beyond every range checked

// Membership of the few characters below 21h by a bit each, one test for the set.
constexpr uint64_t bitsOf(std::initializer_list<uint8_t> characters) {
    uint64_t bits = 0;
    for (const uint8_t c : characters) bits |= uint64_t{1} << c;
    return bits;
}
constexpr uint64_t leadingBlanks = bitsOf({' ', '\t', '\n'});
constexpr uint64_t decimalBlanks = bitsOf({' ', '\t', '\n', '\r'});
bool isLeadingBlank(uint8_t c) { return c <= ' ' && ((leadingBlanks >> c) & 1) != 0; }
bool isDecimalBlank(uint8_t c) { return c <= ' ' && ((decimalBlanks >> c) & 1) != 0; }
uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The characters examined, ended by a mark (0) that no rule accepts; a NUL ends them too.
class WorkingText {
public:
    explicit WorkingText(std::string_view text) {
        std::size_t start = 0;
        if (text.size() >= workingLength) {
            while (start < text.size() && isLeadingBlank(static_cast<uint8_t>(text[start]))) ++start;
        }
        text_ = text.substr(start, workingLength);
        text_ = text_.substr(0, std::min(text_.find('\0'), text_.size()));
    }
    uint8_t peek() const { return pos_ < text_.size() ? static_cast<uint8_t>(text_[pos_]) : 0; }
    void advance() { ++pos_; }
    std::size_t position() const { return pos_; }
    template <typename Blank>
    void skip(Blank blank) {
        while (pos_ < text_.size() && blank(static_cast<uint8_t>(text_[pos_]))) ++pos_;
    }
    // Next character after blanks, tabs, line feeds and carriage returns.
    uint8_t peekInDecimal() {
        skip([](uint8_t c) { return isDecimalBlank(c); });
        return peek();
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

Extended scaleFactor(int n, bool reciprocal) {
    // n is 1..7, 8..56 by 8, or 64..320 by 64.
    const std::size_t index = n < 8 ? n - 1 : n < 64 ? 6 + n / 8 : 13 + n / 64;
    const auto& entry = reciprocal ? pow10::negative[index] : pow10::positive[index];
    return {entry.significand, entry.exponent};
}

Extended scaleByPowerOfTen(Extended value, int scale) {
    const bool reciprocal = scale < 0;
    const int s = reciprocal ? -scale : scale;
    for (const int n : {s % 8, (s / 8 % 8) * 8, (s / 64) * 64})
        if (n != 0) value = multiplyRounded(value, scaleFactor(n, reciprocal));
    return value;
}

bool fitsRange(bool negative, uint64_t magnitude, uint64_t maxPositive) {
    return negative ? magnitude <= maxPositive + 1 : magnitude <= maxPositive;
}

struct DecimalNumber {
    bool negative = false;
    int digitCount = 0;
    bool seenPoint = false;
    int fractionDigits = 0;
    bool hasExponent = false;
    uint64_t significand = 0;
    int significantDigits = 0;     // digits from the first nonzero one on
    int pointExponent = 0;         // P: the mantissa as 0.d1d2... x 10^P
    int exponent = 0;              // E, with its sign
    uint64_t integerPart = 0;      // saturating; only for the suffix checks
    uint32_t leadingFraction = 0;  // the first four digits after the point

    void addDigit(uint8_t d) {
        ++digitCount;
        if (seenPoint) {
            if (++fractionDigits <= 4) leadingFraction = leadingFraction * 10 + d;
        } else {
            integerPart = std::min(integerPart * 10 + d, integerViewCap);
        }
        if (significantDigits == 0 && d == 0) {  // a leading zero only places the point
            if (seenPoint) --pointExponent;
            return;
        }
        if (!seenPoint) ++pointExponent;
        if (significantDigits < significandDigits) significand = significand * 10 + d;
        ++significantDigits;  // later digits are dropped without rounding
    }
    bool isInteger() const { return digitCount > 0 && !seenPoint && !hasExponent; }
    // The value times 10,000, for a number with at most four digits after the point.
    uint64_t currencyView() const {
        static constexpr uint32_t pad[] = {10000, 1000, 100, 10, 1};
        return integerPart * 10000 + leadingFraction * pad[std::min(fractionDigits, 4)];
    }
};

void checkDecimalSuffix(uint8_t suffix, const DecimalNumber& n) {
    switch (suffix) {
        case '%':
            if (!n.isInteger() || !fitsRange(n.negative, n.integerPart, 32767)) raiseError(error::typeMismatch);
            break;
        case '&':
            if (!n.isInteger() || !fitsRange(n.negative, n.integerPart, 2147483647)) raiseError(error::typeMismatch);
            break;
        case '@':
            if (n.hasExponent || n.fractionDigits > 4 || !fitsRange(n.negative, n.currencyView(), INT64_MAX))
                raiseError(error::typeMismatch);
            break;
        default: break;
    }
}

void readMantissa(WorkingText& in, DecimalNumber& n) {
    for (;;) {
        const uint8_t c = in.peekInDecimal();
        if (isDigit(c)) {
            n.addDigit(static_cast<uint8_t>(c - '0'));
        } else if (c == '.' && !n.seenPoint) {
            n.seenPoint = true;
        } else {
            return;
        }
        in.advance();
    }
}

void readExponent(WorkingText& in, DecimalNumber& n) {
    const uint8_t letter = upper(in.peekInDecimal());
    if (letter != 'E' && letter != 'D') return;
    in.advance();
    n.hasExponent = true;
    bool negative = false;
    const uint8_t sign = in.peekInDecimal();
    if (sign == '+' || sign == '-') {
        negative = sign == '-';
        in.advance();
    }
    int magnitude = 0;
    while (isDigit(in.peekInDecimal())) {
        magnitude = std::min(magnitude * 10 + (in.peek() - '0'), maxExponentMagnitude);
        in.advance();
    }
    n.exponent = negative ? -magnitude : magnitude;
}

double readDecimal(WorkingText& in) {
    const std::size_t start = in.position();
    DecimalNumber n;
    const uint8_t sign = in.peek();
    if (sign == '+' || sign == '-') {
        n.negative = sign == '-';
        in.advance();
    }
    readMantissa(in, n);
    readExponent(in, n);
    const uint8_t suffix = in.peekInDecimal();
    const bool nothingRead = in.position() == start;
    if (!nothingRead) checkDecimalSuffix(suffix, n);

    if (n.significand == 0) return 0.0;
    static constexpr auto powersOfTen = [] {
        std::array<uint64_t, significandDigits> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
        return p;
    }();
    // Padded with zeros to 19 digits.
    const uint64_t significand =
        n.significand * powersOfTen[significandDigits - std::min(n.significantDigits, significandDigits)];
    const int scale = std::clamp(n.exponent + n.pointExponent - significandDigits, minScale, maxScale);
    const Extended scaled = scaleByPowerOfTen(Extended::fromInteger(significand), scale);
    if (reachesDoubleMax(scaled)) raiseError(error::overflow);
    const double magnitude = roundToDouble(scaled);
    return n.negative ? -magnitude : magnitude;
}

int radixDigit(uint8_t c, int radix) {
    c = upper(c);
    if (c >= '0' && c <= '7') return c - '0';
    if (radix == 16 && isDigit(c)) return c - '0';
    if (radix == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void checkRadixSuffix(uint8_t suffix, uint64_t number) {
    // "@" after a radix number is always accepted: the number is an integer below 2^32,
    // and its value times 10,000 always fits 64 bits.
    if (suffix == '%' && number > 0xFFFF) raiseError(error::typeMismatch);
    if (suffix == '&' && number >= (uint64_t{1} << 31)) raiseError(error::typeMismatch);
}

double readRadix(WorkingText& in) {
    in.advance();  // the "&"
    int radix = 8;
    const uint8_t letter = upper(in.peek());
    if (letter == 'H' || letter == 'O') {
        radix = letter == 'H' ? 16 : 8;
        in.advance();
    }
    bool hasSign = false;
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        hasSign = true;
        negative = in.peek() == '-';
        in.advance();
    }
    uint64_t number = 0;
    int digits = 0;
    for (int d; (d = radixDigit(in.peek(), radix)) >= 0; in.advance(), ++digits) {
        number = number * radix + d;
        if (number >= (uint64_t{1} << 32)) raiseError(error::overflow);
    }
    if (digits == 0 && hasSign) raiseError(error::overflow);
    if (negative && number != 0) raiseError(error::overflow);
    const uint8_t suffix = in.peek();
    checkRadixSuffix(suffix, number);
    if (number <= 0xFFFF && suffix != '&') return static_cast<int16_t>(static_cast<uint16_t>(number));
    return static_cast<int32_t>(static_cast<uint32_t>(number));
}

}  // namespace

double readNumber(const Text& text) {
    WorkingText in(text.view());
    in.skip([](uint8_t c) { return isLeadingBlank(c); });
    if (in.peek() == '&') return readRadix(in);
    return readDecimal(in);
}

namespace {

// Why the shortcut gives what the extended arithmetic and toLong32 give.
//
// It takes only texts shorter than the working text's 128 characters whose number is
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

constexpr std::array<uint64_t, 20> powersOf10 = [] {
    std::array<uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// The largest N that N * 10^k keeps below 2^64, by k: a table, not a division per entry.
constexpr std::array<uint64_t, 20> largestScalable = [] {
    std::array<uint64_t, 20> limits{};
    for (std::size_t k = 0; k < limits.size(); ++k) limits[k] = UINT64_MAX / powersOf10[k];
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
    if (n.exponent == 0) return roundedHalfEven(n.whole, n.fraction, powersOf10[n.fractionDigits]);
    const uint64_t digits = n.whole * powersOf10[n.fractionDigits] + n.fraction;  // N: below 10^19
    const int k = n.exponent - n.fractionDigits;
    if (k >= 0) {
        if (k >= static_cast<int>(powersOf10.size()) || digits > largestScalable[k]) return notSure;
        return digits * powersOf10[k];
    }
    if (-k >= static_cast<int>(powersOf10.size())) return notSure;
    const uint64_t scale = powersOf10[-k];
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

int32_t toLong32(double x) {
    if (!(x >= -2147483648.5 && x < 2147483647.5)) raiseError(error::overflow);
    // Exact in doubles: |x| is below 2^31, so floor(x) and x - floor(x) lose nothing.
    const double floor = std::floor(x);
    const double fraction = x - floor;
    const auto lower = static_cast<int64_t>(floor);
    const bool up = fraction > 0.5 || (fraction == 0.5 && (lower & 1) != 0);
    return static_cast<int32_t>(up ? lower + 1 : lower);
}

}  // namespace velmorique
