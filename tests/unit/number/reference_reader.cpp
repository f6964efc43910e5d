/*
 * Reads a number from text into a double, or an error number, using whole-number arithmetic of
 * unlimited size. The text is first cut to a working window, then goes to the radix reader if it
 * starts with "&" and to the decimal reader otherwise. The decimal path gathers digits, point,
 * exponent and suffix, keeps 19 significant digits, multiplies them by stored powers of ten
 * rounded to 64 bits, and rounds once more to a double. Errors travel as a thrown Raise, which
 * readNumber catches and turns into an Outcome. The table of powers is the only data kept between
 * calls.
 */
#include "reference_reader.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

namespace velmorique::reference {

namespace {

// Unsigned big integer, little-endian 32-bit limbs.
struct Big {
    // The top limb is nonzero and zero is the empty vector. compare and bits depend on this, so an
    // operation that can leave high zero limbs must end with trim.
    std::vector<uint32_t> limbs;

    static Big of(uint64_t v) {
        Big b;
        while (v) {
            b.limbs.push_back(static_cast<uint32_t>(v));
            v >>= 32;
        }
        return b;
    }
    bool zero() const { return limbs.empty(); }
    void trim() {
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    }
    // The position of the highest set bit plus one, and 0 for zero: 2^32 is the limbs {0, 1},
    // which gives 32 + 1 = 33.
    int bits() const {
        if (limbs.empty()) return 0;
        int b = 32 * static_cast<int>(limbs.size() - 1);
        for (uint32_t top = limbs.back(); top; top >>= 1) ++b;
        return b;
    }
    bool bit(int i) const {
        const std::size_t limb = static_cast<std::size_t>(i) / 32;
        return limb < limbs.size() && ((limbs[limb] >> (i % 32)) & 1);
    }
    Big operator*(const Big& o) const {
        Big r;
        r.limbs.assign(limbs.size() + o.limbs.size(), 0);
        for (std::size_t i = 0; i < limbs.size(); ++i) {
            uint64_t carry = 0;
            for (std::size_t j = 0; j < o.limbs.size(); ++j) {
                // The largest sum is (2^32-1)^2 + 2(2^32-1) = 2^64-1, so this cannot overflow.
                const uint64_t t = static_cast<uint64_t>(limbs[i]) * o.limbs[j] + r.limbs[i + j] + carry;
                r.limbs[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            // Earlier rows end one limb below this one, so it is still zero here and the addition
            // cannot carry.
            r.limbs[i + o.limbs.size()] += static_cast<uint32_t>(carry);
        }
        r.trim();
        return r;
    }
    Big plus(uint32_t v) const {
        Big r = *this;
        uint64_t carry = v;
        for (std::size_t i = 0; carry && i < r.limbs.size(); ++i) {
            const uint64_t t = static_cast<uint64_t>(r.limbs[i]) + carry;
            r.limbs[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) r.limbs.push_back(static_cast<uint32_t>(carry));
        return r;
    }
    // One limb more than the longer operand leaves room for the last carry; trim removes it when
    // unused.
    Big operator+(const Big& o) const {
        Big r = *this;
        r.limbs.resize(std::max(limbs.size(), o.limbs.size()) + 1, 0);
        uint64_t carry = 0;
        for (std::size_t i = 0; i < r.limbs.size(); ++i) {
            const uint64_t t = static_cast<uint64_t>(r.limbs[i]) + (i < o.limbs.size() ? o.limbs[i] : 0) + carry;
            r.limbs[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        r.trim();
        return r;
    }
    Big shl(int n) const {
        Big r;
        if (zero()) return r;
        r.limbs.assign(limbs.size() + static_cast<std::size_t>(n / 32) + 1, 0);
        for (std::size_t i = 0; i < limbs.size(); ++i) {
            const uint64_t v = static_cast<uint64_t>(limbs[i]) << (n % 32);
            r.limbs[i + n / 32] |= static_cast<uint32_t>(v);
            r.limbs[i + n / 32 + 1] |= static_cast<uint32_t>(v >> 32);
        }
        r.trim();
        return r;
    }
    // Drops the low n bits without rounding. Callers recover what was lost by shifting the result
    // back and subtracting it.
    Big shr(int n) const {
        Big r;
        for (int i = n; i < bits(); ++i)
            if (bit(i)) r = r.orBit(i - n);
        return r;
    }
    Big orBit(int i) const {
        Big r = *this;
        const std::size_t limb = static_cast<std::size_t>(i) / 32;
        if (r.limbs.size() <= limb) r.limbs.resize(limb + 1, 0);
        r.limbs[limb] |= 1u << (i % 32);
        return r;
    }
    int compare(const Big& o) const {
        if (limbs.size() != o.limbs.size()) return limbs.size() < o.limbs.size() ? -1 : 1;
        for (std::size_t i = limbs.size(); i-- > 0;)
            if (limbs[i] != o.limbs[i]) return limbs[i] < o.limbs[i] ? -1 : 1;
        return 0;
    }
    Big minus(const Big& o) const {  // *this >= o
        Big r = *this;
        int64_t borrow = 0;
        for (std::size_t i = 0; i < r.limbs.size(); ++i) {
            int64_t t = static_cast<int64_t>(r.limbs[i]) - borrow - (i < o.limbs.size() ? o.limbs[i] : 0);
            borrow = t < 0;
            if (t < 0) t += int64_t{1} << 32;
            r.limbs[i] = static_cast<uint32_t>(t);
        }
        r.trim();
        return r;
    }
    // Quotient and remainder by shifting and subtracting, one bit at a time.
    std::pair<Big, Big> divide(const Big& d) const {
        // Before each step r < d, so after doubling r and adding one bit a single subtraction is
        // enough. d must not be zero; the callers pass powers of ten.
        Big q, r;
        for (int i = bits() - 1; i >= 0; --i) {
            r = r.shl(1);
            if (bit(i)) r = r.plus(1);
            if (r.compare(d) >= 0) {
                r = r.minus(d);
                q = q.orBit(i);
            }
        }
        return {q, r};
    }
    uint64_t low64() const {
        uint64_t v = 0;
        for (std::size_t i = std::min<std::size_t>(limbs.size(), 2); i-- > 0;) v = (v << 32) | limbs[i];
        return v;
    }
};

Big pow10(int n) {
    Big r = Big::of(1);
    for (int i = 0; i < n; ++i) r = r * Big::of(10);
    return r;
}

// value = m * 2^e, m exact.
struct Binary {
    Big m;
    long e = 0;
};

// Rounds m * 2^e to keep `keep` significant bits, to nearest, ties to even.
Binary roundToBits(Binary x, int keep) {
    const int excess = x.m.bits() - keep;
    // Short values pass unchanged, so m can have fewer than `keep` bits.
    if (excess <= 0) return x;
    Big q = x.m.shr(excess);
    const Big rest = x.m.minus(q.shl(excess));
    const Big half = Big::of(1).shl(excess - 1);
    const int c = rest.compare(half);
    if (c > 0 || (c == 0 && q.bit(0))) q = q.plus(1);
    // Keeping 2 bits of 7 (binary 111) is a tie with q = 3, which is odd, so q becomes 4 and needs
    // 3 bits. The second pass makes it 2 * 2^2 = 8.
    return roundToBits({q, x.e + excess}, keep);  // a carry may add a bit
}

Binary tableEntry(int n, bool reciprocal) {
    if (!reciprocal) return roundToBits({pow10(n), 0}, 64);
    // 2^k / 10^n with at least 65 bits of quotient, then rounded to 64 with its remainder.
    const Big d = pow10(n);
    // 10^n lies between 2^(bits-1) and 2^bits, so the quotient exceeds 2^65. For n = 1, d has 4
    // bits, k is 69, and 2^69 / 10 has 66 bits, of which 2 are dropped.
    const int k = 65 + d.bits();
    auto [q, r] = Big::of(1).shl(k).divide(d);
    const int excess = q.bits() - 64;
    Big top = q.shr(excess);
    const Big dropped = q.minus(top.shl(excess));
    // The exact part cut off is dropped + r/d. Multiplying both sides by d compares it with one
    // half without a fraction, so the entry is rounded only once.
    const int c = (dropped * d + r).compare(Big::of(1).shl(excess - 1) * d);
    if (c > 0 || (c == 0 && top.bit(0))) top = top.plus(1);
    return roundToBits({top, static_cast<long>(excess) - k}, 64);
}

// Index 0 holds powers and index 1 reciprocals. The reference points into a vector that a later
// call may grow and move, so it must be used before the next call.
const Binary& cachedEntry(int n, bool reciprocal) {
    static std::vector<std::pair<int, Binary>> cache[2];
    auto& list = cache[reciprocal];
    for (auto& [key, b] : list)
        if (key == n) return b;
    list.push_back({n, tableEntry(n, reciprocal)});
    return list.back().second;
}

bool atLeastDoubleMax(const Binary& x) {
    // (2^53 - 1) * 2^971
    const Binary max{Big::of((uint64_t{1} << 53) - 1), 971};
    // Shifting both numbers down to the smaller exponent keeps them whole, which makes the
    // comparison exact. Equality counts as too large.
    const long shift = std::min(x.e, max.e);
    const Big a = x.m.shl(static_cast<int>(x.e - shift));
    const Big b = max.m.shl(static_cast<int>(max.e - shift));
    return a.compare(b) >= 0;
}

double toDouble(const Binary& x) {
    if (x.m.zero()) return 0;
    const long top = x.e + x.m.bits() - 1;  // exponent of the leading bit
    if (top >= -1022) {
        const Binary r = roundToBits(x, 53);
        // At most 53 bits remain, so the cast to double and the scaling by ldexp are both exact.
        return std::ldexp(static_cast<double>(r.m.low64()), static_cast<int>(r.e));
    }
    // A subnormal: whole units of 2^-1074, rounded to nearest, ties to even.
    const long shift = x.e + 1074;
    // The leading bit is below 2^-1022 and nothing lies under 2^-1074, so the shifted value fits
    // well within 64 bits and needs no rounding.
    if (shift >= 0) return std::ldexp(static_cast<double>(x.m.shl(static_cast<int>(shift)).low64()), -1074);
    const int k = static_cast<int>(-shift);
    Big units = x.m.shr(k);
    const Big rest = x.m.minus(units.shl(k));
    const int c = rest.compare(Big::of(1).shl(k - 1));
    // The rounding starts from the unrounded x, not from a 53-bit value, to avoid rounding twice.
    // A carry up to 2^52 units is the smallest normal number, which ldexp builds correctly.
    if (c > 0 || (c == 0 && units.bit(0))) units = units.plus(1);
    return std::ldexp(static_cast<double>(units.low64()), -1074);
}

bool isLead(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isInside(char c) { return isLead(c) || c == '\r'; }
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

struct Raise {
    int number;
};

std::string workingText(const std::string& text) {
    std::string w = text;
    // Leading blanks are removed before the cut only in texts of 128 characters or more. 127 zeros
    // and "5" just fit and read as 5; with one more zero the 5 is cut off and the result is 0.
    if (w.size() >= 128) {
        std::size_t s = 0;
        while (s < w.size() && isLead(w[s])) ++s;
        w = w.substr(s, 128);
    }
    const auto nul = w.find('\0');
    return nul == std::string::npos ? w : w.substr(0, nul);
}

double radix(const std::string& w, std::size_t i) {
    ++i;
    int base = 8;
    // Without H or O the digits are octal, so "&17" is 15.
    if (i < w.size() && (up(w[i]) == 'H' || up(w[i]) == 'O')) base = up(w[i++]) == 'H' ? 16 : 8;
    bool sign = false, minus = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
        sign = true;
        minus = w[i++] == '-';
    }
    uint64_t n = 0;
    int digits = 0;
    for (; i < w.size(); ++i, ++digits) {
        const char c = up(w[i]);
        int d = -1;
        if (c >= '0' && c <= '7')
            d = c - '0';
        else if (base == 16 && c >= '8' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0) break;
        n = n * base + d;
        // Testing after each digit keeps n below 2^32 before the next multiplication, so the
        // 64-bit n cannot wrap however long the text is.
        if (n >= (uint64_t{1} << 32)) throw Raise{6};
    }
    if (digits == 0 && sign) throw Raise{6};
    if (minus && n) throw Raise{6};
    const char suffix = i < w.size() ? w[i] : 0;
    if (suffix == '%' && n > 65535) throw Raise{13};
    if (suffix == '&' && n >= (uint64_t{1} << 31)) throw Raise{13};
    // Up to 16 bits the value is read as a signed 16-bit number: &HFFFF gives 65535 - 65536 = -1.
    // The "&" suffix prevents this and leaves 65535.
    if (n <= 65535 && suffix != '&') return n >= 32768 ? static_cast<double>(n) - 65536 : static_cast<double>(n);
    return n >= (uint64_t{1} << 31) ? static_cast<double>(n) - 4294967296.0 : static_cast<double>(n);
}

double decimal(const std::string& w, std::size_t i) {
    const std::size_t start = i;
    auto skip = [&] {
        while (i < w.size() && isInside(w[i])) ++i;
    };
    bool minus = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) minus = w[i++] == '-';
    std::string digits;
    int integerDigits = 0;
    bool point = false;
    for (;;) {
        skip();
        if (i < w.size() && w[i] >= '0' && w[i] <= '9') {
            digits.push_back(w[i++]);
            if (!point) ++integerDigits;
        } else if (i < w.size() && w[i] == '.' && !point) {
            point = true;
            ++i;
        } else {
            break;
        }
    }
    bool exponentPart = false;
    long exponent = 0;
    skip();
    if (i < w.size() && (up(w[i]) == 'E' || up(w[i]) == 'D')) {
        exponentPart = true;
        ++i;
        skip();
        bool negative = false;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
        for (;;) {
            skip();
            if (!(i < w.size() && w[i] >= '0' && w[i] <= '9')) break;
            // The cap stops a long exponent from overflowing and is still far outside the range
            // that scale is clamped to below.
            exponent = std::min<long>(exponent * 10 + (w[i++] - '0'), 32767);
        }
        if (negative) exponent = -exponent;
    }
    skip();
    const char suffix = i < w.size() ? w[i] : 0;
    const int fraction = static_cast<int>(digits.size()) - integerDigits;
    // A suffix is checked only if something was consumed before it: "%" alone gives 0, while "-%"
    // raises 13. A carriage return passed by skip counts as consumed too.
    if (i != start) {
        // Exact values for the suffix checks.
        Big whole;
        for (int k = 0; k < integerDigits; ++k) whole = (whole * Big::of(10)).plus(digits[k] - '0');
        auto within = [&](const Big& magnitude, uint64_t maxPositive) {
            // Negative numbers reach one further, so -32768% is accepted and 32768% is not.
            return magnitude.compare(Big::of(maxPositive + (minus ? 1 : 0))) <= 0;
        };
        const bool integer = !digits.empty() && !point && !exponentPart;
        if (suffix == '%' && !(integer && within(whole, 32767))) throw Raise{13};
        if (suffix == '&' && !(integer && within(whole, 2147483647))) throw Raise{13};
        if (suffix == '@') {
            Big scaled = whole;
            // Builds the value times 10,000 as a whole number, with zeros for missing decimals:
            // "1.2345" gives 12345 and "12" gives 120000.
            for (int k = 0; k < 4; ++k)
                scaled = (scaled * Big::of(10)).plus(k < fraction ? digits[integerDigits + k] - '0' : 0);
            if (exponentPart || fraction > 4 || !within(scaled, INT64_MAX)) throw Raise{13};
        }
    }
    const std::size_t firstNonzero = digits.find_first_not_of('0');
    // No digits or only zeros give positive zero, even after a minus sign.
    if (firstNonzero == std::string::npos) return 0.0;
    // The value is 0.ddd * 10^p, counted from the first nonzero digit: "0.05" has p = 1 - 2 = -1.
    const long p = integerDigits - static_cast<long>(firstNonzero);
    std::string significant = digits.substr(firstNonzero, 19);
    significant.resize(19, '0');
    // "12.5" becomes 1250000000000000000 with scale 2 - 19 = -17. At the lower bound the product
    // is under 10^-327 and rounds to zero; at the upper it is at least 10^332 and overflows, so
    // clamping changes no result.
    const long scale = std::clamp<long>(exponent + p - 19, -346, 314);
    Binary x{Big::of(std::stoull(significant)), 0};
    x = roundToBits(x, 64);
    const long s = std::labs(scale);
    // Splits the power into units, eights and sixty-fours: 346 is 2 + 24 + 320. The product is
    // rounded after each factor, so their order can affect the last bit.
    for (const long n : {s % 8, (s / 8 % 8) * 8, (s / 64) * 64}) {
        if (n == 0) continue;
        const Binary& f = cachedEntry(static_cast<int>(n), scale < 0);
        x = roundToBits({x.m * f.m, x.e + f.e}, 64);
    }
    if (atLeastDoubleMax(x)) throw Raise{6};
    const double magnitude = toDouble(x);
    return minus ? -magnitude : magnitude;
}

}  // namespace

bool Outcome::operator==(const Outcome& o) const {
    if (raised != o.raised) return false;
    if (raised) return number == o.number;
    // Comparing bytes tells -0 from +0, which == on doubles would not.
    return std::memcmp(&value, &o.value, sizeof value) == 0;
}

Outcome readNumber(const std::string& text) {
    const std::string w = workingText(text);
    std::size_t i = 0;
    while (i < w.size() && isLead(w[i])) ++i;
    try {
        return {false, 0, i < w.size() && w[i] == '&' ? radix(w, i) : decimal(w, i)};
    } catch (const Raise& r) {
        return {true, r.number, 0};
    }
}

Outcome convert(const std::string& text) {
    Outcome read = readNumber(text);
    if (read.raised) return read;
    const double x = read.value;
    // The bounds follow ties to even: -2147483648.5 rounds to -2147483648 and fits, while
    // 2147483647.5 would round up to 2147483648. The negated test also turns away a NaN.
    if (!(x >= -2147483648.5 && x < 2147483647.5)) return {true, 6, 0};
    // nearbyint obeys the current rounding mode, so it is set here first; the mode stays set after
    // the return.
    std::fesetround(FE_TONEAREST);
    return {false, 0, static_cast<double>(static_cast<int32_t>(std::nearbyint(x)))};
}

}  // namespace velmorique::reference
