#include "platform/posix/quoted_name.h"

#include <cstdint>

#include "platform/shared/cp437.h"

namespace velmorique {

namespace {

// The length of the printable UTF-8 character at the start of rest, or 0 for a byte that
// must be written out: a control (C0, DEL, C1) or no part of a well-formed character.
std::size_t printableLength(std::string_view rest) {
    const auto lead = static_cast<uint8_t>(rest[0]);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    const int length = cp437::utf8SequenceLength(lead);
    if (length < 2 || rest.size() < static_cast<std::size_t>(length)) return 0;
    const auto codePoint = cp437::decodeUtf8(rest.substr(0, static_cast<std::size_t>(length)));
    if (!codePoint || *codePoint < 0xA0) return 0;
    return static_cast<std::size_t>(length);
}

void appendOctal(std::string& out, uint8_t byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string quotedName(std::string_view name) {
    std::string out;
    bool quoted = false;
    const auto openQuotes = [&] {
        if (!quoted) out += '\'';
        quoted = true;
    };
    const auto closeQuotes = [&] {
        if (quoted) out += '\'';
        quoted = false;
    };
    while (!name.empty()) {
        const std::size_t length = printableLength(name);
        if (length == 0) {
            closeQuotes();
            out += "$'";
            appendOctal(out, static_cast<uint8_t>(name[0]));
            out += '\'';
            name.remove_prefix(1);
        } else if (name[0] == '\'') {
            closeQuotes();
            out += "\\'";
            name.remove_prefix(1);
        } else {
            openQuotes();
            out.append(name.substr(0, length));
            name.remove_prefix(length);
        }
    }
    if (out.empty()) return "''";
    closeQuotes();
    return out;
}

}  // namespace velmorique
