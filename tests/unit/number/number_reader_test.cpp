#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <variant>

#include "foundation/errors.h"
#include "number/number_reader.h"

using namespace velmorique;

namespace {

struct Outcome {
    bool raised = false;
    int64_t value = 0;  // value, or the error number when raised
    bool operator==(const Outcome&) const = default;
};

Outcome value(int64_t v) { return {false, v}; }
Outcome raises(int64_t n) { return {true, n}; }

Outcome convert(const std::string& entry) {
    try {
        return value(toLong32(readNumber(Text(entry))));
    } catch (const RaisedError& e) {
        return raises(e.number);
    }
}

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << (o.raised ? "error " : "value ") << o.value;
}

struct Case {
    std::string entry;
    Outcome expected;
};

}  // namespace

TEST(NumberReader, EdgeCaseTable) {
    const std::string zeros127(127, '0');
    const Case cases[] = {
        {"1000", value(1000)},
        {"  -42", value(-42)},
        {"1 2 3", value(123)},
        {"12abc", value(12)},
        {"abc", value(0)},
        {"+", value(0)},
        {".", value(0)},
        {"E5", value(0)},
        {"--5", value(0)},
        {"007", value(7)},
        {zeros127 + "5", value(5)},
        {zeros127 + "05", value(0)},
        {"   " + zeros127 + "05", value(0)},
        {"0x1F", value(0)},
        {"12,345", value(12)},
        {"1.2.3", value(1)},
        {"3.7", value(4)},
        {"2.5", value(2)},
        {"3.5", value(4)},
        {"1.5", value(2)},
        {"0.5", value(0)},
        {"-2.5", value(-2)},
        {"1E3", value(1000)},
        {"1 E 3", value(1000)},
        {"1e3", value(1000)},
        {"1.5e1", value(15)},
        {"1D2", value(100)},
        {"5E", value(5)},
        {"5E+", value(5)},
        {"1E+-5", value(1)},
        {"2147483647", value(2147483647)},
        {"2147483648", raises(6)},
        {"-2147483648", value(-2147483648LL)},
        {"-2147483649", raises(6)},
        {"2147483647.4", value(2147483647)},
        {"2147483647.5", raises(6)},
        {"2147483647.49999999999", raises(6)},
        {"-2147483648.5", value(-2147483648LL)},
        {"1E9", value(1000000000)},
        {"1E10", raises(6)},
        {"1E400", raises(6)},
        {"1E99999", raises(6)},
        {"1E400%", raises(13)},
        {"1E400!", raises(6)},
        {"1E-400", value(0)},
        {"1E-99999", value(0)},
        {"1" + std::string(20, '0') + "E99999", raises(6)},
        {"&HFF", value(255)},
        {"&hffff", value(-1)},
        {"&H8000", value(-32768)},
        {"&H10000", value(65536)},
        {"&HFFFFFFFF", value(-1)},
        {"&H80000000", value(-2147483648LL)},
        {"&H100000000", raises(6)},
        {"&O17", value(15)},
        {"&o17", value(15)},
        {"&17", value(15)},
        {"&O8", value(0)},
        {"&B101", value(0)},
        {"&H", value(0)},
        {"&", value(0)},
        {"&H 10", value(0)},
        {"&H1G", value(1)},
        {"&H+5", value(5)},
        {"&H-0", value(0)},
        {"&H-1", raises(6)},
        {"&H-", raises(6)},
        {"&H+", raises(6)},
        {"&HFFFF%", value(-1)},
        {"&HFFFF&", value(65535)},
        {"&H10000%", raises(13)},
        {"12%", value(12)},
        {"12 %", value(12)},
        {"12#", value(12)},
        {"12!", value(12)},
        {"32767%", value(32767)},
        {"-32768%", value(-32768)},
        {"40000%", raises(13)},
        {"1.5%", raises(13)},
        {"70000&", value(70000)},
        {"3000000000&", raises(13)},
        {"%", value(0)},
        {"-%", raises(13)},
        {"-&H10", raises(13)},
        {"12@", value(12)},
        {"1.23456@", raises(13)},
        {"1E2@", raises(13)},
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.entry), c.expected) << "entry: " << c.entry;
}

TEST(NumberReader, BlanksAndTerminators) {
    const Case cases[] = {
        {"\t 12", value(12)},     // tabs lead like blanks
        {"\n12", value(12)},      // and line feeds
        {"\r12", value(12)},      // a carriage return is no leading blank, but the decimal reader passes it
        {"\r&H10", raises(13)},   // so "&" after it is a suffix, not a radix prefix
        {"-\r1\r2", value(-12)},  // but is passed over inside the number
        {std::string("12\0"
                     "34",
                     5),
         value(12)},              // a NUL ends the number
        {"1.5E1 %", raises(13)},  // the suffix after blanks is still examined
        {"1 . 5", value(2)},
        {"&h1 %", value(1)},                      // a blank ends a radix number before its suffix
        {"9" + std::string(30, '9'), raises(6)},  // 31 nines: far beyond 32 bits
        {"0.000000000000000000000000000000000000001E39", value(1)},
        {"12345678901234567890123E-13", value(1234567890)},  // digits past 19 are dropped
        {"@", value(0)},
        {"-@", value(0)},  // "@" asks no digit, unlike "%" and "&"
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.entry), c.expected) << "entry: " << c.entry;
}

TEST(NumberReader, CurrencySuffixRange) {
    // value x 10,000 must lie within 64 bits; the conversion then fails the 32-bit range.
    EXPECT_EQ(convert("922337203685477.5807@"), raises(6));
    EXPECT_EQ(convert("922337203685477.5808@"), raises(13));
    EXPECT_EQ(convert("-922337203685477.5808@"), raises(6));
    EXPECT_EQ(convert("-922337203685477.5809@"), raises(13));
    EXPECT_EQ(convert("1.2345@"), value(1));
    EXPECT_EQ(convert("&HFFFFFFFF@"), value(-1));  // "@" after a radix number is always accepted
}

TEST(NumberReader, DoublesAreRoundedOnce) {
    struct Exact {
        std::string entry;
        double expected;
    };
    const Exact cases[] = {
        {"0.1", 0.1},
        {"1.7976931348623157E308", 1.7976931348623157e308},
        {"4.9406564584124654E-324", 4.9406564584124654e-324},  // the smallest subnormal
        {"2.2250738585072014E-308", 2.2250738585072014e-308},  // the smallest normal
        {"2.4703282292062327E-324", 0.0},  // just below half the smallest subnormal: ties-to-even region
        {"123456789012345678", 123456789012345678.0},
        {"-0", 0.0},
    };
    for (const Exact& c : cases) {
        const double got = readNumber(Text(c.entry));
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0) << c.entry << " gave " << got;
    }
    EXPECT_EQ(convert("1.7976931348623158E308"), raises(6));  // the scaled value reaches the largest double
}
