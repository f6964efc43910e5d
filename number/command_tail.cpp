/*
 * Isolates and upper-cases the text of a command line, working on a local string or a narrowed
 * view until the returned Text is built.
 */
#include "number/command_tail.h"

#include <cstdint>
#include <string>

namespace velmorique {

Text commandTail(std::string_view tail) {
    std::size_t i = 0;
    while (i < tail.size() && tail[i] == ' ') ++i;
    std::string copy;
    for (; i < tail.size() && tail[i] != '\0' && tail[i] != '\r'; ++i) {
        const auto c = static_cast<uint8_t>(tail[i]);
        // Clearing bit 20h turns 'a' (61h) into 'A' (41h); every byte outside a-z is copied
        // unchanged.
        copy.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c & ~0x20 : c));
    }
    return Text(copy);
}

Text trimTrailingBlanks(const Text& text) {
    std::string_view v = text.view();
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return Text(v);
}

Text trimLeadingBlanks(const Text& text) {
    std::string_view v = text.view();
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    return Text(v);
}

}  // namespace velmorique
