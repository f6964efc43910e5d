#include "platform/posix/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace velmorique {

namespace {

constexpr int legacyMagic = 0432;
constexpr int wideNumberMagic = 01036;
// The formats' own limits are 4096 and 32768 bytes; anything larger is no entry.
constexpr std::size_t largestEntry = 64 * 1024;

// The standard string capabilities the program reads, by their place in the string table
// (term.h's order, the same in every ncurses since its format was fixed). The names are held
// in the table, not pointed to, so that it needs no relocation at start.
struct StandardString {
    int index;
    char name[6];  // the longest name and its terminating NUL
};
constexpr std::array<StandardString, 26> standardStrings{{
    {59, "kdch1"}, {61, "kcud1"}, {66, "kf1"},   {67, "kf10"},  {68, "kf2"},   {69, "kf3"},   {70, "kf4"},
    {71, "kf5"},   {72, "kf6"},   {73, "kf7"},   {74, "kf8"},   {75, "kf9"},   {76, "khome"}, {77, "kich1"},
    {79, "kcub1"}, {81, "knp"},   {82, "kpp"},   {83, "kcuf1"}, {87, "kcuu1"}, {88, "rmkx"},  {89, "smkx"},
    {148, "kcbt"}, {164, "kend"}, {165, "kent"}, {216, "kf11"}, {217, "kf12"},
}};

// The file's bytes as little-endian numbers, every read checked against its end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool has(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
    int shortAt(std::size_t at) const {
        const auto low = static_cast<uint8_t>(bytes_[at]), high = static_cast<uint8_t>(bytes_[at + 1]);
        return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
    }
    // The NUL-terminated string at offset within the table [table, table + size).
    std::optional<std::string_view> stringIn(std::size_t table, std::size_t size, int offset) const {
        if (offset < 0 || static_cast<std::size_t>(offset) >= size) return std::nullopt;
        const std::string_view rest = bytes_.substr(table + offset, size - offset);
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        return rest.substr(0, end);
    }

private:
    std::string_view bytes_;
};

std::size_t even(std::size_t at) { return at + (at & 1); }

// The counts of a header, each a short that may not be negative.
std::optional<std::array<std::size_t, 5>> counts(const Reader& r, std::size_t at) {
    if (!r.has(at, 10)) return std::nullopt;
    std::array<std::size_t, 5> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = r.shortAt(at + 2 * i);
        if (v < 0) return std::nullopt;
        values[i] = static_cast<std::size_t>(v);
    }
    return values;
}

// The extended capabilities after the standard ones: a header of five counts, booleans,
// numbers, the values' offsets then the names' offsets, and a table of the values followed
// by the names (of the booleans, the numbers, then the strings).
void readExtended(const Reader& r, std::size_t at, std::size_t numberSize,
                  std::map<std::string, std::string, std::less<>>& strings) {
    const auto header = counts(r, at);
    if (!header) return;
    const auto [booleans, numbers, values, items, tableSize] = *header;
    const std::size_t names = booleans + numbers + values;
    if (items != values + names) return;
    const std::size_t offsets = even(at + 10 + booleans) + numbers * numberSize;
    const std::size_t table = offsets + 2 * items;
    if (!r.has(offsets, 2 * items) || !r.has(table, tableSize)) return;
    std::size_t namesAt = 0;  // the names follow the last value
    std::vector<std::optional<std::string_view>> found(values);
    for (std::size_t i = 0; i < values; ++i) {
        found[i] = r.stringIn(table, tableSize, r.shortAt(offsets + 2 * i));
        if (found[i])
            namesAt = std::max(namesAt, static_cast<std::size_t>(r.shortAt(offsets + 2 * i)) + found[i]->size() + 1);
    }
    if (namesAt > tableSize) return;
    for (std::size_t i = 0; i < values; ++i) {
        const int nameOffset = r.shortAt(offsets + 2 * (values + booleans + numbers + i));
        const auto name = r.stringIn(table + namesAt, tableSize - namesAt, nameOffset);
        if (name && found[i]) strings[std::string(*name)] = std::string(*found[i]);
    }
}

std::optional<std::string> readSmallFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char block[4096];
    ssize_t got = 0;
    while (bytes.size() <= largestEntry && (got = read(fd, block, sizeof block)) > 0) bytes.append(block, got);
    close(fd);
    if (got < 0 || bytes.size() > largestEntry) return std::nullopt;
    return bytes;
}

bool safeName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name[0] != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<Terminfo> Terminfo::parse(std::string_view file) {
    const Reader r(file);
    if (!r.has(0, 12)) return std::nullopt;
    const int magic = r.shortAt(0);
    if (magic != legacyMagic && magic != wideNumberMagic) return std::nullopt;
    const std::size_t numberSize = magic == legacyMagic ? 2 : 4;
    const auto header = counts(r, 2);
    if (!header) return std::nullopt;
    const auto [namesSize, booleans, numbers, stringCount, tableSize] = *header;
    const std::size_t offsets = even(12 + namesSize + booleans) + numbers * numberSize;
    const std::size_t table = offsets + 2 * stringCount;
    if (!r.has(offsets, 2 * stringCount) || !r.has(table, tableSize)) return std::nullopt;
    Terminfo entry;
    for (const StandardString& s : standardStrings) {
        if (static_cast<std::size_t>(s.index) >= stringCount) continue;
        if (const auto value = r.stringIn(table, tableSize, r.shortAt(offsets + 2 * s.index)))
            entry.strings_[std::string(s.name)] = std::string(*value);
    }
    readExtended(r, even(table + tableSize), numberSize, entry.strings_);
    return entry;
}

std::string Terminfo::string(std::string_view capability) const {
    const auto found = strings_.find(capability);
    return found == strings_.end() ? std::string() : found->second;
}

std::vector<std::string> terminfoDirectories(const TerminfoPlaces& places) {
    constexpr std::string_view system = "/usr/share/terminfo";
    std::vector<std::string> directories;
    if (!places.terminfo.empty()) directories.push_back(places.terminfo);
    if (!places.home.empty()) directories.push_back(places.home + "/.terminfo");
    if (!places.terminfoDirs.empty()) {
        std::string_view list = places.terminfoDirs;
        for (;;) {
            const std::size_t colon = list.find(':');
            const std::string_view one = list.substr(0, colon);
            directories.emplace_back(one.empty() ? system : one);
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    for (const std::string_view d : {std::string_view("/etc/terminfo"), std::string_view("/lib/terminfo"), system})
        directories.emplace_back(d);
    return directories;
}

std::optional<Terminfo> findTerminfo(std::string_view terminalType, const std::vector<std::string>& directories) {
    if (!safeName(terminalType)) return std::nullopt;
    const std::string name(terminalType);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
    for (const std::string& directory : directories) {
        for (const std::string& letter : {std::string(1, name[0]), std::string(hex)}) {
            const auto bytes = readSmallFile(directory + "/" + letter + "/" + name);
            if (!bytes) continue;
            if (auto entry = Terminfo::parse(*bytes)) return entry;
        }
    }
    return std::nullopt;
}

}  // namespace velmorique
