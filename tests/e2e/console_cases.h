#pragma once
// Cases that a person at any console sees the same: the terminal's tests and the Windows
// console's under wine both run them, so the two back ends are held to one table.
#include <string>
#include <vector>

namespace velmorique::e2e {

// Keys sent a chunk at a time, each shown in the entry before the next goes, then Enter.
struct EditingCase {
    struct Chunk {
        std::string keys;   // sent apart, so a lone Esc is told from a sequence
        std::string entry;  // the entry on the screen once the chunk is taken
    };
    std::vector<Chunk> chunks;
    std::string result;
};

inline const std::vector<EditingCase> editingCases = {
    {{{"12", "12"}, {"\x1b[D", "12"}, {"3", "13"}}, "00000000 00001101"},                      // Left, overwrite
    {{{"12", "12"}, {"\x1b[D", "12"}, {"\x1b[2~", "12"}, {"3", "132"}}, "00000000 10000100"},  // Left, Ins
    {{{"12", "12"}, {"\x1b[H", "12"}, {"\x1b[2~", "12"}, {"5", "512"}}, "00000010 00000000"},  // Home, Ins
    {{{"123", "123"}, {"\x1b[H", "123"}, {"\x1b[3~", "23"}}, "00000000 00010111"},             // Home, Del
    {{{"23", "23"}, {"\x1b[H", "23"}, {"1", "13"}, {"\x1b[F", "13"}, {"4", "134"}}, "00000000 10000110"},  // End
    {{{"129", "129"}, {"\x7f", "12"}, {"8", "128"}}, "00000000 10000000"},                                 // Backspace
    {{{"\t5", "        5"}}, "00000000 00000101"},                    // Tab: blanks, then 5
    {{{"99", "99"}, {"\x1b", ""}, {"7", "7"}}, "00000000 00000111"},  // Esc alone erases the entry
};

// Keys typed faster than the program takes them (in one write), Ctrl+P among them: the
// printer echo begins with the key after Ctrl+P, wherever it stands.
struct PrinterEchoCase {
    std::string typed;
    const char* lastResult;
    const char* printed;
};

inline const std::string ctrlP = "\x10";
inline const std::vector<PrinterEchoCase> printerEchoCases = {
    {ctrlP + "5\r", "00000000 00000101", "5\r\n00000000 00000101\r\n\r\nDec...:  \r\n"},
    {"12" + ctrlP + "34\r", "00000100 11010010", "1234\r\n00000100 11010010\r\n\r\nDec...:  \r\n"},
    {ctrlP + "5\r" + ctrlP + "6\r", "00000000 00000110", "5\r\n00000000 00000101\r\n\r\nDec...:  "},
    {ctrlP + ctrlP + "5\r", "00000000 00000101", ""},  // on and off again: nothing printed
};

}  // namespace velmorique::e2e
