#include "platform/web/run_request.h"

#include <string>
#include <vector>

#include "platform/shared/cp437.h"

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

Bytes standardInputFromText(std::string_view utf8) {
    std::string lines;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' || utf8[i] == '\n') {
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            lines += "\r\n";
        } else {
            lines.push_back(utf8[i]);
        }
    }
    if (!lines.empty() && !lines.ends_with("\r\n")) lines += "\r\n";
    return cp437::fromUtf8(lines);
}

}  // namespace velmorique
