#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/prompted_input.h"

using namespace velmorique;

namespace {

bool isFieldBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }

// The plain way, a byte at a time: blanks; a quoted text up to its closing quote or the
// end, or a plain text up to a comma or the end without its trailing blanks; blanks; the
// character after the field.
TextField scanByteByByte(const uint8_t* line, std::size_t position) {
    while (isFieldBlank(line[position])) ++position;
    std::size_t start = position, end;
    if (line[position] == '"') {
        start = ++position;
        while (line[position] != 0 && line[position] != '"') ++position;
        end = position;
        if (line[position] == '"') ++position;
    } else {
        while (line[position] != 0 && line[position] != ',') ++position;
        end = position;
        while (end > start && line[end - 1] == ' ') --end;
    }
    while (isFieldBlank(line[position])) ++position;
    const uint8_t next = line[position];
    return {{reinterpret_cast<const char*>(line) + start, end - start}, next, next == 0 ? position : position + 1};
}

// Lines an editor holds: digits and letters in runs of every length, with blanks, tabs,
// line feeds, commas, quotes, signs and points among them, high bytes and the other bytes
// around ',' that the word scan must stop at or pass.
std::vector<uint8_t> randomLine(std::mt19937& rng) {
    static const std::string others = " \t\n,\",,\"  +-.*!#$%&'()\x01\x1f\x7f\x80\xb5\xff";
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::vector<uint8_t> line;
    const std::size_t length = pick(4) == 0 ? pick(256) : pick(40);
    while (line.size() < length) {
        if (pick(3) == 0) {
            line.push_back(static_cast<uint8_t>(others[pick(others.size())]));
        } else {
            for (std::size_t run = 1 + pick(20); run > 0 && line.size() < length; --run)
                line.push_back(static_cast<uint8_t>(pick(2) ? '0' + pick(10) : 'A' + pick(26)));
        }
    }
    line.push_back(0);  // the zero byte behind the line
    return line;
}

}  // namespace

// The field scan, which takes the bytes above ',' a word at a time, finds the fields of
// random lines, from every start a prompt can scan from, as the byte loop does.
TEST(ScanTextField, FindsWhatTheByteLoopFinds) {
    std::mt19937 rng(255);
    for (int i = 0; i < 20000; ++i) {
        const std::vector<uint8_t> line = randomLine(rng);
        const std::size_t length = line.size() - 1;
        for (std::size_t position = 0; position <= length; position = scanByteByByte(line.data(), position).position) {
            const TextField expected = scanByteByByte(line.data(), position);
            const TextField found = scanTextField(line.data(), length, position);
            const std::string shown(line.begin(), line.end() - 1);
            ASSERT_EQ(found.text, expected.text) << "[" << shown << "] from " << position;
            ASSERT_EQ(found.next, expected.next) << "[" << shown << "] from " << position;
            ASSERT_EQ(found.position, expected.position) << "[" << shown << "] from " << position;
            if (expected.next == 0) break;
        }
    }
}
