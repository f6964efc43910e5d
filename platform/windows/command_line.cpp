/*
 * Skips the program's name and turns the rest of the UTF-16 line into bytes, ASCII unchanged and
 * the rest through the code page 437 lookup.
 */
#include "platform/windows/command_line.h"

#include "platform/shared/cp437.h"

namespace velmorique {

namespace {

// Returns the index of the blank itself, so the tail keeps it: "C:\a b\p.exe" /x, quoted as here,
// leaves a blank and /x. Without a blank outside quotes the result is the line's length and the
// tail is empty.
std::size_t endOfProgramName(std::u16string_view line) {
    bool quoted = false;
    std::size_t i = 0;
    for (; i < line.size(); ++i) {
        if (line[i] == u'"') quoted = !quoted;
        if (!quoted && (line[i] == u' ' || line[i] == u'\t')) break;
    }
    return i;
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::string commandTailOf(std::u16string_view commandLine) {
    const std::u16string_view tail = commandLine.substr(endOfProgramName(commandLine));
    std::string bytes;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char16_t c = tail[i];
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        // A pair of surrogates is one character beyond code page 437: one '?'.
        if (isHighSurrogate(c) && i + 1 < tail.size() && isSurrogate(tail[i + 1]) && !isHighSurrogate(tail[i + 1])) ++i;
        // After a pair c is still its high half, so a pair and a lone half both end as one '?'.
        const auto byte = isSurrogate(c) ? std::nullopt : cp437::fromUnicode(c);
        bytes.push_back(static_cast<char>(byte.value_or('?')));
    }
    return bytes;
}

}  // namespace velmorique
