#include "platform/web/run_request.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared/cp437.h"
#include "platform/web/plain_words.h"

namespace velmorique {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes to their bytes; a '%' without two hex digits stays as it is.
std::string percentDecoded(std::string_view text, bool plusIsBlank) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(plusIsBlank && text[i] == '+' ? ' ' : text[i]);
        }
    }
    return out;
}

std::vector<std::string_view> parts(std::string_view query) {
    std::vector<std::string_view> found;
    for (std::size_t start = 0;;) {
        const std::size_t end = query.find('&', start);
        found.push_back(query.substr(start, end - start));
        if (end == std::string_view::npos) return found;
        start = end + 1;
    }
}

// The word's bytes that do not stand for themselves: those beyond ASCII and the line
// breaks. (A byte that equals the one looked for is zero after the exclusive or, and a
// zero byte, borrowing, sets its high bit there; the borrow may mark bytes above it too.)
uint64_t unplainBytes(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t highBits = 0x8080808080808080;
    const auto zeroBytes = [](uint64_t v) { return (v - ones) & ~v & highBits; };
    return (word & highBits) | zeroBytes(word ^ ('\n' * ones)) | zeroBytes(word ^ ('\r' * ones));
}

// Writes the text's lines at out, which has room for two bytes a byte and a last CR LF,
// and returns their end; words of plain ASCII are copied whole. Out of line and holding
// nothing to destroy, as the page text's writer, for the same reason: the text area may
// hold megabytes.
[[gnu::noinline]] char* writeInputLines(char* out, std::string_view utf8) {
    const char* const start = out;
    for (std::size_t i = 0; (i = copyPlainWords(out, utf8, i, unplainBytes)) < utf8.size();) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            i += c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
            *out++ = '\r';
            *out++ = '\n';
        } else if (static_cast<uint8_t>(c) < 0x80) {
            *out++ = c;
            ++i;
        } else {
            const auto length = static_cast<std::size_t>(cp437::utf8SequenceLength(static_cast<uint8_t>(c)));
            const auto cp = length == 0 ? std::nullopt : cp437::decodeUtf8(utf8.substr(i, length));
            i += cp ? length : 1;  // a malformed byte alone becomes '?'
            *out++ = static_cast<char>(cp ? cp437::fromUnicode(*cp).value_or('?') : '?');
        }
    }
    if (out != start && out[-1] != '\n') {
        *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

}  // namespace

RunRequest requestFromQuery(std::string_view query) {
    if (query.starts_with('?')) query.remove_prefix(1);
    RunRequest request;
    std::optional<std::string> args;
    std::string rest;
    bool first = true;
    for (const std::string_view part : parts(query)) {
        if (part.starts_with("args=")) {
            args = percentDecoded(part.substr(5), true);
        } else if (part.starts_with("columns=")) {
            request.columns = percentDecoded(part.substr(8), true) == "40" ? 40 : 80;
        } else {
            if (!first) rest.push_back('&');
            rest += part;
            first = false;
        }
    }
    request.commandTail = cp437::fromUtf8(args ? *args : percentDecoded(rest, false));
    return request;
}

// The lines are written into room left unfilled, then copied whole: filling megabytes with
// zeros first would be a pass over them of its own, in a fresh page one that runs in the
// browser's slowest code, since the fill is called once for the whole of them.
Bytes standardInputFromText(std::string_view utf8) {
    const std::unique_ptr<char[]> room(new char[utf8.size() * 2 + 2]);  // a lone CR or LF grows into CR LF
    return Bytes(room.get(), writeInputLines(room.get(), utf8));
}

}  // namespace velmorique
