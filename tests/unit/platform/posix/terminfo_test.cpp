/*
 * Checks how a terminfo entry is found by name in a list of directories, in what order those
 * directories come, and how parsing copes with bad bytes. findTerminfo goes from a name to an
 * entry or none, while Terminfo::parse starts from bytes alone. The damage test therefore reads
 * one whole entry and spoils copies of it in memory. An absent capability reads as an empty
 * string, so a lookup in an entry needs no separate check.
 */
#include "platform/posix/terminfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace velmorique;

namespace {

// Entries compiled by tic from terminfo/velmorique.src: the legacy format under v/, the one
// with 32-bit numbers under 76/ (the first letter's code, as macOS lays the database out).
const std::string fixtures = VELMORIQUE_TERMINFO_FIXTURES;

// A file that can't be opened gives an empty string and no error, so the caller has to check the
// size.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

TEST(Terminfo, BothFormatsGiveTheKeyStringsAndTheExtendedOnes) {
    for (const char* name : {"velmorique-legacy", "velmorique-wide"}) {
        // The first directory doesn't exist, so the search has to pass over it and go on to the
        // fixtures.
        const auto entry = findTerminfo(name, {"/nonexistent", fixtures});
        ASSERT_TRUE(entry.has_value()) << name;
        const std::pair<const char*, const char*> expected[] = {
            {"kcuu1", "\x1b[A"},  {"kcud1", "\x1bOB"}, {"kdch1", "\x1b[P"},           {"kich1", "\x1b[4h"},
            {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"}, {"kf1", "\x1b[11~"},           {"kf12", "\x1b[24~"},
            {"kcbt", "\x1b[Z"},   {"kent", "\x1bOM"},  {"smkx", "\x1b[?1h\x1b=$<5>"}, {"rmkx", "\x1b[?1l\x1b>"},
            {"kLFT5", "\x1bOd"},  {"kRIT5", "\x1bOc"}, {"kEND5", "\x1b[8^"},
        };
        for (const auto& [capability, bytes] : expected)
            EXPECT_EQ(entry->string(capability), bytes) << name << " " << capability;
        EXPECT_EQ(entry->string("kcub1"), "") << name;  // absent
    }
}

TEST(Terminfo, WhereTheDatabaseIsLookedFor) {
    EXPECT_EQ(terminfoDirectories({}),
              (std::vector<std::string>{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}));
    // An empty item in the colon list stands for /usr/share/terminfo: "/a::/b:" gives /a, that
    // directory, /b, and that directory again for the trailing colon. The system directories still
    // follow, and repeats are kept.
    EXPECT_EQ(
        terminfoDirectories({.terminfo = "/t", .terminfoDirs = "/a::/b:", .home = "/home/u"}),
        (std::vector<std::string>{"/t", "/home/u/.terminfo", "/a", "/usr/share/terminfo", "/b", "/usr/share/terminfo",
                                  "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}));
}

// The first four names are refused for their form (empty, with a slash, with a leading dot); the
// last is well formed but has no file.
TEST(Terminfo, NamesThatLeaveTheDirectoryAndMissingEntriesAreNone) {
    for (const char* name : {"", "../terminfo/v/velmorique-legacy", ".hidden", "v/velmorique-legacy", "nonesuch"})
        EXPECT_FALSE(findTerminfo(name, {fixtures}).has_value()) << name;
}

TEST(Terminfo, AnyDamagedFileIsNoEntryOrASoundOne) {
    const std::string whole = fileBytes(fixtures + "/v/velmorique-legacy");
    // Also keeps the index below 80 of the last loop inside the file.
    ASSERT_GT(whole.size(), 100u);
    // Cut anywhere: no entry, or one without what was cut; never a read past the end.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const auto entry = Terminfo::parse(std::string_view(whole).substr(0, length));
        if (entry) {
            // 15 is the number of strings the first test looks up: a cut may lose some but never
            // adds one.
            EXPECT_LE(entry->strings().size(), 15u);
        }
    }
    EXPECT_FALSE(Terminfo::parse(std::string(4096, '\x1a')).has_value());
    std::string wrongMagic = whole;
    wrongMagic[0] = 0x1b;
    EXPECT_FALSE(Terminfo::parse(wrongMagic).has_value());
    // Offsets and counts that point anywhere: each byte of the headers and offsets set wild.
    for (std::size_t at = 2; at < 80; ++at) {
        for (const char wild : {'\x7f', '\xff', '\x80'}) {
            std::string damaged = whole;
            damaged[at] = wild;
            const auto entry = Terminfo::parse(damaged);
            if (!entry) continue;
            // A string longer than the whole file could only come from reading beyond its end.
            for (const auto& [name, value] : entry->strings()) EXPECT_LE(value.size(), whole.size());
        }
    }
}
