#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "foundation/errors.h"
#include "number/number_reader.h"
#include "reference_reader.h"

using namespace velmorique;

namespace {

// readNumber, then toLong32.
reference::Outcome thePlainWay(const std::string& entry) {
    try {
        const double read = readNumber(Text(entry));
        return {false, 0, static_cast<double>(toLong32(read))};
    } catch (const RaisedError& e) {
        return {true, e.number, 0};
    }
}

// readLong32: the short-decimal shortcut, the plain way where it gives up.
reference::Outcome withShortcut(const std::string& entry) {
    try {
        return {false, 0, static_cast<double>(readLong32(Text(entry)))};
    } catch (const RaisedError& e) {
        return {true, e.number, 0};
    }
}

reference::Outcome readOutcome(const std::string& entry) {
    try {
        return {false, 0, readNumber(Text(entry))};
    } catch (const RaisedError& e) {
        return {true, e.number, 0};
    }
}

// Entries of every shape the reader knows, and of some it does not.
class EntryGenerator {
public:
    explicit EntryGenerator(uint32_t seed) : rng_(seed) {}

    std::string next() {
        switch (pick(10)) {
            case 0: return radixEntry();
            case 1: return nearTie();
            case 2: return junk();
            case 3: return withBlanks(decimalEntry());
            default: return decimalEntry();
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    char digit() { return static_cast<char>('0' + pick(10)); }
    std::string digits(int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s.push_back(digit());
        return s;
    }
    std::string suffix() {
        static const char* suffixes[] = {"", "", "", "%", "&", "!", "#", "@", "x", ",5"};
        return suffixes[pick(10)];
    }
    std::string exponent() {
        static const char* letters[] = {"E", "e", "D", "d"};
        static const char* signs[] = {"", "+", "-"};
        std::string e = std::string(letters[pick(4)]) + signs[pick(3)];
        switch (pick(5)) {
            case 0: return e + std::to_string(pick(400));
            case 1: return e + std::to_string(280 + pick(70));
            case 2: return e + std::to_string(300 + pick(30) + 1000 * pick(40));
            case 3: return e;
            default: return e + std::to_string(pick(20));
        }
    }
    std::string decimalEntry() {
        static const char* signs[] = {"", "", "-", "+"};
        std::string s = signs[pick(4)];
        const int shape = pick(6);
        if (shape == 0)
            s += digits(1 + pick(40));
        else if (shape == 1)
            s += digits(pick(12)) + "." + digits(pick(12));
        else if (shape == 2)
            s += "0." + std::string(pick(30), '0') + digits(1 + pick(25));
        else if (shape == 3)
            s += digits(1 + pick(20)) + exponent();
        else if (shape == 4)
            s += digits(1 + pick(8)) + "." + digits(pick(30)) + exponent();
        else
            s += std::string(pick(140), '0') + digits(1 + pick(5));
        return s + suffix();
    }
    std::string radixEntry() {
        static const char* prefixes[] = {"&H", "&h", "&O", "&o", "&", "&B"};
        static const char* signs[] = {"", "", "", "-", "+"};
        static const char hex[] = "0123456789ABCDEFabcdefG";
        std::string s = std::string(prefixes[pick(6)]) + signs[pick(5)];
        const int n = pick(11);
        for (int i = 0; i < n; ++i) s.push_back(hex[pick(23)]);
        return s + suffix();
    }
    std::string nearTie() {
        static const char* bases[] = {"2147483647", "2147483646", "-2147483648", "-2147483647", "2", "3", "0", "-1"};
        static const char* fractions[] = {".5", ".49999999999", ".50000000001", ".4999999999999999999999",
                                          ".5000000000000000000001"};
        std::string s = std::string(bases[pick(8)]) + fractions[pick(5)];
        if (pick(4) == 0) s = pick(2) ? "1.7976931348623157E308" : "1.797693134862315" + digits(1 + pick(5)) + "E308";
        if (pick(6) == 0)
            s = pick(2) ? "2.47032822920623" + digits(1 + pick(8)) + "E-324" : "4.94065645841246" + digits(3) + "E-324";
        return s + suffix();
    }
    std::string junk() {
        static const std::string alphabet = "0123456789.+-eEdD&hHoO%!#@ \t\r\nxyz,\"";
        std::string s;
        const int n = pick(20);
        for (int i = 0; i < n; ++i) s.push_back(alphabet[pick(static_cast<int>(alphabet.size()))]);
        return s;
    }
    std::string withBlanks(std::string s) {
        static const char blanks[] = {' ', '\t', '\n', '\r'};
        for (int i = 0, n = pick(4); i < n && !s.empty(); ++i)
            s.insert(static_cast<std::size_t>(pick(static_cast<int>(s.size()))), 1, blanks[pick(4)]);
        return std::string(pick(3), ' ') + s;
    }

    std::mt19937 rng_;
};

}  // namespace

TEST(NumberReaderProperty, AgreesWithTheExactReference) {
    EntryGenerator generator(20261220);
    for (int i = 0; i < 100000; ++i) {
        const std::string entry = generator.next();
        ASSERT_EQ(readOutcome(entry), reference::readNumber(entry)) << "entry: [" << entry << "]";
        ASSERT_EQ(thePlainWay(entry), reference::convert(entry)) << "entry: [" << entry << "]";
        ASSERT_EQ(withShortcut(entry), reference::convert(entry)) << "entry: [" << entry << "]";
    }
}

// Entries aimed at the edges of the integer shortcut: half-integers and values just beside
// them, the ends of the 32-bit range, the most significant digits it takes and one more,
// the largest exponents it takes, and the suffixes it checks itself.
class ShortcutEdgeGenerator {
public:
    explicit ShortcutEdgeGenerator(uint32_t seed) : rng_(seed) {}

    std::string next() {
        std::string s = pick(4) == 0 ? "-" : "";
        switch (pick(6)) {
            case 0: s += besideAHalf(); break;
            case 1: s += rangeEnd(); break;
            case 2: s += longDigits(); break;
            case 3: s += scaled(); break;
            case 4: s += std::to_string(rng_() % 70000) + "." + fractionOf(pick(21)); break;
            default: s += std::to_string(rng_() % 100) + "." + std::string(pick(20), '0') + fractionOf(pick(4)); break;
        }
        static const char* suffixes[] = {"", "", "", "%", "&", "!", "#", "@", "x", " ", "	1"};
        return s + suffixes[pick(11)];
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string fractionOf(int digits) {
        std::string f;
        for (int i = 0; i < digits; ++i) f.push_back(static_cast<char>('0' + pick(10)));
        return f;
    }
    // n.5 exactly, and n.5 plus or minus a little, down to the 19th significant digit.
    std::string besideAHalf() {
        const std::string whole = std::to_string(pick(3) == 0 ? int64_t{2147483640} + pick(10) : int64_t{pick(100000)});
        switch (pick(3)) {
            case 0: return whole + ".5" + std::string(pick(4), '0');
            case 1: return whole + ".4" + std::string(pick(18), '9') + fractionOf(pick(2));
            default: return whole + ".5" + std::string(pick(18), '0') + static_cast<char>('1' + pick(9));
        }
    }
    std::string rangeEnd() {
        static const char* ends[] = {"2147483647", "2147483648", "2147483646",
                                     "2147483649", "4294967295", "4294967296"};
        std::string s = ends[pick(6)];
        if (pick(2)) s.append(".").append(fractionOf(1 + pick(12)));
        return s;
    }
    std::string longDigits() {  // 18 to 21 significant digits, some behind a point
        const std::string digits =
            std::string(pick(3), '0') + static_cast<char>('1' + pick(9)) + fractionOf(17 + pick(4));
        if (pick(2)) return digits;
        const auto point = static_cast<std::size_t>(1 + pick(static_cast<int>(digits.size()) - 1));
        return digits.substr(0, point).append(".").append(digits.substr(point));
    }
    std::string scaled() {  // exponents around what the shortcut takes
        static const char* letters[] = {"E", "e", "D", "d"};
        static const char* signs[] = {"", "+", "-"};
        std::string mantissa = fractionOf(1 + pick(6));
        if (pick(2)) mantissa.append(".").append(fractionOf(pick(6)));
        return mantissa + letters[pick(4)] + signs[pick(3)] + std::to_string(pick(2) ? pick(25) : pick(1200));
    }

    std::mt19937 rng_;
};

TEST(NumberReaderProperty, ShortcutAgreesWithTheExtendedWayAtItsEdges) {
    ShortcutEdgeGenerator generator(8128);
    for (int i = 0; i < 100000; ++i) {
        const std::string entry = generator.next();
        ASSERT_EQ(withShortcut(entry), thePlainWay(entry)) << "entry: [" << entry << "]";
        ASSERT_EQ(withShortcut(entry), reference::convert(entry)) << "entry: [" << entry << "]";
    }
}

// Entries aimed at the edges of the widened shortcut: radix numbers of up to nine digits
// around FFFFh and 2^31 with every suffix, signs and other letters after the "&", and
// decimals whose digits, point, exponent and suffix have blanks of every kind between
// them, with runs of digits around eight long.
class WidenedEdgeGenerator {
public:
    explicit WidenedEdgeGenerator(uint32_t seed) : rng_(seed) {}

    std::string next() {
        static const char* suffixes[] = {"", "", "%", "&", "!", "#", "@", "x", " ", "+", "-", "G", "8", ".5"};
        const std::string suffix = suffixes[pick(14)];
        return std::string(pick(3), " \t\n"[pick(3)]) + (pick(2) ? radix() : spacedDecimal()) + suffix;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string radix() {
        static const char* prefixes[] = {"&H", "&h", "&O", "&o", "&", "&B", "&H+", "&H-", "&O-"};
        static const char* edges[] = {"FFFF",      "10000",    "7FFFFFFF", "80000000",    "FFFFFFFF",
                                      "100000000", "177777",   "200000",   "17777777777", "37777777777",
                                      "0",         "00000000", "8000"};
        static const char digits[] = "0123456789ABCDEFabcdef";
        std::string s = prefixes[pick(9)];
        if (pick(2)) return s + edges[pick(13)];
        for (int i = 0, n = pick(10); i < n; ++i) s.push_back(digits[pick(22)]);
        return s;
    }
    std::string run(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + pick(10)));
        return s;
    }
    std::string blanks() {
        static const char kinds[] = {' ', '\t', '\n', '\r'};
        std::string s;
        for (int i = 0, n = pick(3) == 0 ? pick(3) : 0; i < n; ++i) s.push_back(kinds[pick(4)]);
        return s;
    }
    std::string spacedDecimal() {
        static const char* signs[] = {"", "", "-", "+"};
        std::string s = signs[pick(4)] + blanks();
        for (int i = 0, n = 1 + pick(3); i < n; ++i) s += run(pick(2) ? 7 + pick(3) : pick(12)) + blanks();
        if (pick(3) == 0) {  // appended a piece at a time: g++ 12 sees a false overlap in "." + blanks()
            s += '.';
            s += blanks();
            s += run(pick(10));
            s += blanks();
        }
        if (pick(4) == 0)
            s += std::string(pick(2) ? "E" : "d") + blanks() + (pick(2) ? "-" : "") + blanks() + run(pick(5));
        return s;
    }

    std::mt19937 rng_;
};

TEST(NumberReaderProperty, WidenedShortcutAgreesWithTheExtendedWayAtItsEdges) {
    WidenedEdgeGenerator generator(2412);
    for (int i = 0; i < 200000; ++i) {
        const std::string entry = generator.next();
        ASSERT_EQ(withShortcut(entry), thePlainWay(entry)) << "entry: [" << entry << "]";
        ASSERT_EQ(withShortcut(entry), reference::convert(entry)) << "entry: [" << entry << "]";
    }
}

// Runs of digits of every length to 24, whole or around a point or an exponent, with one
// byte put in at any place that lies just outside the digits ('/', ':', bytes whose high
// nibble is 3 or whose sum with 6 carries or lands among the digits) or is a blank, and
// texts that end within eight bytes of a run: where the eight-digit step may take, stop or
// run into the end.
TEST(NumberReaderProperty, EightDigitStepsAgreeWithTheExtendedWay) {
    std::mt19937 rng(808);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    static const char near[] = {'/', ':', ';',    '?',    '*',    ' ',    '\t',  ' ',
                                '.', 'E', '\xfa', '\xff', '\x2a', '\xf3', '\x3f'};
    for (int i = 0; i < 200000; ++i) {
        std::string entry = pick(4) == 0 ? "-" : "";
        for (int n = pick(25); n > 0; --n) entry.push_back(static_cast<char>('0' + pick(10)));
        if (!entry.empty() && pick(2))
            entry[static_cast<std::size_t>(pick(static_cast<int>(entry.size())))] = near[pick(15)];
        if (pick(3) == 0) entry += pick(2) ? "." : "E";
        for (int n = pick(3) == 0 ? pick(12) : 0; n > 0; --n) entry.push_back(static_cast<char>('0' + pick(10)));
        ASSERT_EQ(withShortcut(entry), thePlainWay(entry)) << "entry: [" << entry << "]";
        ASSERT_EQ(withShortcut(entry), reference::convert(entry)) << "entry: [" << entry << "]";
    }
}

// Every byte where the shortcut decides what comes next: after the digits before and after
// the point, after the exponent's letter and its digits, and after a radix number, each
// followed by more digits or by nothing. A byte taken for the wrong kind (a letter beside
// the exponent's, a byte near a suffix's) reads another number than the plain way does.
TEST(NumberReaderProperty, EveryByteAfterEachPartAgreesWithTheExtendedWay) {
    static const char* const shapes[][2] = {{"12", "3"},   {"-7", ""},   {"4.5", "2"}, {"8.", ""},
                                            {"3E", "1"},   {"6D-", "2"}, {"25E1", ""}, {"9.5E2", "7"},
                                            {"&H1F", "2"}, {"&O17", ""}, {"&7", "1"},  {"32767", "0"}};
    for (const auto& [before, after] : shapes) {
        for (int c = 1; c < 256; ++c) {
            const std::string entry = std::string(before) + static_cast<char>(c) + after;
            ASSERT_EQ(withShortcut(entry), thePlainWay(entry)) << "entry: [" << entry << "]";
            ASSERT_EQ(withShortcut(entry), reference::convert(entry)) << "entry: [" << entry << "]";
        }
    }
}

TEST(NumberReaderProperty, ReferenceKnowsTheEdges) {
    // The reference itself against values fixed by hand, so that agreement means something.
    EXPECT_EQ(reference::readNumber("0.1").value, 0.1);
    EXPECT_EQ(reference::readNumber("4.9406564584124654E-324").value, 4.9406564584124654e-324);
    EXPECT_TRUE(reference::readNumber("1E400%").raised);
    EXPECT_EQ(reference::readNumber("1E400%").number, 13);
    EXPECT_EQ(reference::convert("2.5").value, 2.0);
    EXPECT_EQ(reference::convert("&HFFFF").value, -1.0);
}
