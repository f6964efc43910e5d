#pragma once
// The terminal's entry in the compiled terminfo database, read directly: the program needs
// a few of its strings (the keys, the keypad's modes) and no library for them. Both formats
// ncurses writes are read, the legacy one (16-bit numbers, magic 0432) and the one with
// 32-bit numbers (magic 01036), each with the extended capabilities that may follow it
// (kLFT5 and the like, the names ncurses gives the keys with Ctrl). A file that is not a
// whole entry is no entry: the built-in key table serves alone then.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorique {

// Where the database is looked for, as the environment gives it (empty when unset).
struct TerminfoPlaces {
    std::string terminfo;      // TERMINFO: a directory searched first
    std::string terminfoDirs;  // TERMINFO_DIRS: directories, colon-separated; an empty one is the system's
    std::string home;          // HOME: ~/.terminfo
};

// The directories in the order ncurses searches them: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS,
// then /etc/terminfo, /lib/terminfo and /usr/share/terminfo.
std::vector<std::string> terminfoDirectories(const TerminfoPlaces& places);

class Terminfo {
public:
    // Nothing when the bytes are not a whole compiled entry.
    static std::optional<Terminfo> parse(std::string_view file);

    // The string capabilities the program uses, by name: the standard ones it knows the
    // place of, and every extended one.
    const std::map<std::string, std::string, std::less<>>& strings() const { return strings_; }
    std::string string(std::string_view capability) const;  // empty when absent

private:
    std::map<std::string, std::string, std::less<>> strings_;
};

// The entry of the terminal type in the first directory that holds a readable one (under
// its first letter, or that letter's hexadecimal code as on macOS). A name that could leave
// the directory (a slash, a leading dot) names no entry.
std::optional<Terminfo> findTerminfo(std::string_view terminalType, const std::vector<std::string>& directories);

}  // namespace velmorique
