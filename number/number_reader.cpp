/*
 * Converts the number at the start of a text to a double, and a double to a 32-bit integer. One
 * cursor passes through the parsing steps in a fixed order, each leaving it at the first character
 * it does not accept, where the next begins. The decimal path gathers the digits and the point's
 * place, checks the suffix, then scales by powers of ten and rounds to a double; the radix path
 * stays in integers up to its result.
 */
#include "number/number_reader.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "foundation/errors.h"
#include "number/extended_float.h"
#include "number/pow10_table.h"
#include "number/reader_syntax.h"

namespace velmorique {

namespace {

using syntax::isDecimalBlank;
using syntax::isLeadingBlank;
using syntax::significandDigits;
using syntax::workingLength;

// These bounds limit the table entries needed without changing a result. The padded significand
// lies from 10^18 to below 10^19, so at -346 the value is below 10^-327 and rounds to zero, and at
// 314 it is at least 10^332 and overflows.
constexpr int minScale = -346;
constexpr int maxScale = 314;
constexpr int maxExponentMagnitude = 32767;
constexpr uint64_t integerViewCap = uint64_t{1} << 50;  // x 10,000 still fits 64 bits, beyond every range checked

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

// The three runs lie end to end in the table: 7 gives index 6, 8 gives 7, 56 gives 13, 64 gives 14
// and 320 gives 18.
Extended scaleFactor(int n, bool reciprocal) {
    // n is 1..7, 8..56 by 8, or 64..320 by 64.
    const std::size_t index = n < 8 ? n - 1 : n < 64 ? 6 + n / 8 : 13 + n / 64;
    const auto& entry = reciprocal ? pow10::negative[index] : pow10::positive[index];
    return {entry.significand, entry.exponent};
}

Extended scaleByPowerOfTen(Extended value, int scale) {
    const bool reciprocal = scale < 0;
    const int s = reciprocal ? -scale : scale;
    // The three parts add up to the scale: 346 gives 2, 24 and 320. Each product is rounded,
    // smallest power first, so another order could change the last bit.
    for (const int n : {s % 8, (s / 8 % 8) * 8, (s / 64) * 64})
        if (n != 0) value = multiplyRounded(value, scaleFactor(n, reciprocal));
    return value;
}

// Two's complement reaches one further below zero: with 32767, a magnitude of 32768 fits only when
// negative.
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
        // In 0.0012 the two zeros after the point lower P to -2, giving 0.12 x 10^-2; in 120 each
        // digit raises P, to 3. Whole digits past the 19 kept still raise P, so dropping them
        // keeps the number's size.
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

// A letter without digits is still consumed and counts as an exponent: 5E reads as 5, but 5E%
// fails the integer test.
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
    // A suffix with nothing before it is not checked, so a lone % gives 0, while -% has no digits
    // and raises 13. The check comes before the scaling, so 1E999% raises 13, not 6.
    if (!nothingRead) checkDecimalSuffix(suffix, n);

    // Zero has no nonzero digit to scale from, and leaves here as +0.0 even after a minus sign.
    if (n.significand == 0) return 0.0;
    // Padded with zeros to 19 digits.
    const uint64_t significand =
        n.significand * syntax::powersOfTen[significandDigits - std::min(n.significantDigits, significandDigits)];
    // For 125 the padded significand is 1250000000000000000 and P is 3, so the scale is 3 - 19 =
    // -16.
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

// Unlike the decimal path this one skips no blanks, so "&H 1F" stops before the 1 and gives 0.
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
        // Tested at each digit: number is below 2^32 before a step, so times 16 it still fits 64
        // bits.
        if (number >= (uint64_t{1} << 32)) raiseError(error::overflow);
    }
    if (digits == 0 && hasSign) raiseError(error::overflow);
    if (negative && number != 0) raiseError(error::overflow);
    const uint8_t suffix = in.peek();
    checkRadixSuffix(suffix, number);
    // Up to FFFFh the bits are taken as signed 16-bit unless & follows: &HFFFF gives -1, &HFFFF&
    // gives 65535. Larger numbers are taken as signed 32-bit, so &HFFFFFFFF gives -1 too.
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

int32_t toLong32(double x) {
    // The negated test makes a NaN raise too. The lower bound is included because -2147483648.5
    // ties to the even -2147483648; the upper is not, since 2147483647.5 would tie to 2147483648.
    if (!(x >= -2147483648.5 && x < 2147483647.5)) raiseError(error::overflow);
    // Exact in doubles: |x| is below 2^31, so floor(x) and x - floor(x) lose nothing.
    const double floor = std::floor(x);
    const double fraction = x - floor;
    const auto lower = static_cast<int64_t>(floor);
    // The parity of the floor decides a tie for either sign: 2.5 has floor 2 and stays there, -2.5
    // has floor -3 and goes up to -2.
    const bool up = fraction > 0.5 || (fraction == 0.5 && (lower & 1) != 0);
    return static_cast<int32_t>(up ? lower + 1 : lower);
}

}  // namespace velmorique
