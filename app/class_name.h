#pragma once
// The name of a plain class from its mangled form in the C++ ABI, as the runtime's demangler
// gives it: "N10velmorique11RaisedErrorE" is "velmorique::RaisedError", "St9bad_alloc"
// "std::bad_alloc". The type of every exception the program throws, its own and the
// standard library's, is such a class; a template, a function, or anything else the small
// grammar here does not hold, is no name it gives.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmorique {

namespace className {

// <source-name> ::= <positive length> <identifier>, taken from the front of text.
inline std::optional<std::string_view> takeSourceName(std::string_view& text) {
    std::size_t length = 0, digits = 0;
    while (digits < text.size() && digits < 6 && text[digits] >= '0' && text[digits] <= '9')
        length = length * 10 + static_cast<std::size_t>(text[digits++] - '0');
    if (digits == 0 || text[0] == '0' || length > text.size() - digits) return std::nullopt;
    const std::string_view name = text.substr(digits, length);
    text.remove_prefix(digits + length);
    return name;
}

// A source name as shown: GCC's name for a namespace without one ("_GLOBAL__N_1" and the
// like) as the unnamed namespace, wherever it stands.
inline std::string_view shownAs(std::string_view name) {
    const bool unnamed = name.size() >= 10 && name.starts_with("_GLOBAL_") &&
                         (name[8] == '.' || name[8] == '_' || name[8] == '$') && name[9] == 'N';
    return unnamed ? std::string_view("(anonymous namespace)") : name;
}

// One part of the name: a source name and the ABI tags after it ("B5cxx11" is "[abi:cxx11]").
inline bool appendPart(std::string_view& text, std::string& out) {
    const auto name = takeSourceName(text);
    if (!name) return false;
    out += shownAs(*name);
    while (!text.empty() && text[0] == 'B') {
        text.remove_prefix(1);
        const auto tag = takeSourceName(text);
        if (!tag) return false;
        out += "[abi:";
        out += shownAs(*tag);
        out += ']';
    }
    return true;
}

}  // namespace className

// <name> ::= [St] <part> | N [St] <part>+ E, the whole of mangled.
inline std::optional<std::string> demangledClassName(std::string_view mangled) {
    const bool nested = mangled.starts_with('N');
    if (nested) mangled.remove_prefix(1);
    std::string out;
    if (mangled.starts_with("St")) {
        mangled.remove_prefix(2);
        out = "std::";
    }
    for (bool first = true;; first = false) {
        if (!first) out += "::";
        if (!className::appendPart(mangled, out)) return std::nullopt;
        if (!nested) break;
        if (mangled.starts_with('E')) {
            mangled.remove_prefix(1);
            break;
        }
    }
    if (!mangled.empty()) return std::nullopt;
    return out;
}

}  // namespace velmorique
