/*
 * Turns one list of key rows into three lookup arrays while compiling, so that a key press costs
 * two index operations and no search. The first step takes a control character or a scan code to
 * an EditCode, and the second takes that code to an action and its effect on insert mode. Keys
 * that share a code therefore share their behaviour, which a compile-time check enforces.
 */
#include "console/editing_keys.h"

#include <array>

#include "platform/scan_codes.h"

namespace velmorique {

namespace {

using ascii::ctrl;
// The character must be below 32, the size of controlCodes; a larger one would index past that
// array and stop the compilation.
constexpr EditingKey control(uint8_t c, uint8_t code, EditAction action, bool endsInsert = false) {
    return {false, c, code, action, endsInsert};
}
constexpr EditingKey extended(uint8_t scanCode, uint8_t code, EditAction action, bool endsInsert = false) {
    return {true, scanCode, code, action, endsInsert};
}
// Marks the rows that leave insert mode. The editor clears the mode before it runs the action, so
// the rows of switchInsertMode must go without this mark: with it, the switch would find the mode
// off each time and could only turn it on.
constexpr bool ends = true;

using A = EditAction;
// clang-format off
constexpr EditingKey table[] = {
    // key                                 EditCode  action              ends insert mode
    control(ascii::nul,                    0x10,     A::beep),           // a zero byte of redirected input
    control(ctrl('B'),                     0x02,     A::previousWord,    ends),
    extended(scan::ctrlLeft,               0x02,     A::previousWord,    ends),
    control(ctrl('C'),                     0x03,     A::breakEntry,      ends),
    control(ctrl('E'),                     0x05,     A::eraseToEnd,      ends),
    extended(scan::ctrlEnd,                0x05,     A::eraseToEnd,      ends),
    control(ctrl('F'),                     0x06,     A::nextWord,        ends),
    extended(scan::ctrlRight,              0x06,     A::nextWord,        ends),
    control(ctrl('G'),                     0x07,     A::beep),
    control(ctrl('H'),                     0x08,     A::deleteLeft),     // Backspace
    control(ctrl('I'),                     0x09,     A::tab),            // Tab
    control(ctrl('J'),                     0x0A,     A::nothing,         ends),  // Ctrl+Enter, a line feed
    control(ctrl('K'),                     0x0B,     A::cursorToStart,   ends),
    extended(scan::home,                   0x0B,     A::cursorToStart,   ends),
    control(ctrl('L'),                     0x0C,     A::beep),
    extended(scan::ctrlHome,               0x0C,     A::beep),
    control(ctrl('M'),                     0x0D,     A::finish,          ends),  // Enter
    control(ctrl('N'),                     0x0E,     A::cursorToEnd,     ends),
    extended(scan::end,                    0x0E,     A::cursorToEnd,     ends),
    control(ctrl('R'),                     0x12,     A::switchInsertMode),
    extended(scan::insert,                 0x12,     A::switchInsertMode),
    control(ctrl('T'),                     0x14,     A::switchKeyLabels),
    control(ctrl('U'),                     0x15,     A::eraseEntry,      ends),
    control(ascii::escape,                 0x15,     A::eraseEntry,      ends),
    extended(scan::ctrlPageDown,           0x1A,     A::beep),
    control(ascii::fileSeparator,          0x1C,     A::cursorRight,     ends),  // Ctrl+backslash
    extended(scan::right,                  0x1C,     A::cursorRight,     ends),
    control(ascii::groupSeparator,         0x1D,     A::cursorLeft,      ends),  // Ctrl+]
    extended(scan::left,                   0x1D,     A::cursorLeft,      ends),
    control(ascii::recordSeparator,        0x1E,     A::beep),           // Ctrl+^
    extended(scan::up,                     0x1E,     A::beep),
    control(ascii::unitSeparator,          0x1F,     A::beep),           // Ctrl+_
    extended(scan::down,                   0x1F,     A::beep),
    extended(scan::del,                    0x7F,     A::deleteUnder),
    extended(scan::functionKey(1),         0x20,     A::ignore),
    extended(scan::functionKey(2),         0x21,     A::ignore),
    extended(scan::functionKey(3),         0x22,     A::ignore),
    extended(scan::functionKey(4),         0x23,     A::ignore),
    extended(scan::functionKey(5),         0x24,     A::ignore),
    extended(scan::functionKey(6),         0x25,     A::ignore),
    extended(scan::functionKey(7),         0x26,     A::ignore),
    extended(scan::functionKey(8),         0x27,     A::ignore),
    extended(scan::functionKey(9),         0x28,     A::ignore),
    extended(scan::functionKey(10),        0x29,     A::ignore),
    extended(scan::functionKey(11),        0x2A,     A::ignore),
    extended(scan::functionKey(12),        0x2B,     A::ignore),
};
// clang-format on

// Every key of one EditCode does the same.
constexpr bool codesAgree() {
    // Each row is compared with every row. Ctrl+B and Ctrl+Left both give 0x02, so both must name
    // previousWord and both must end insert mode.
    for (const EditingKey& a : table)
        for (const EditingKey& b : table)
            if (a.editCode == b.editCode && (a.action != b.action || a.endsInsertMode != b.endsInsertMode))
                return false;
    return true;
}
// The steps array has one place for each EditCode, so without this check a differing later row
// would silently replace the behaviour of an earlier one.
static_assert(codesAgree(), "two keys of one EditCode act differently");

}  // namespace

namespace editingTable {

// The header's extern declaration gives this constant external linkage, which constexpr alone
// would not.
constexpr std::array<uint8_t, 32> controlCodes = [] {
    // Zero is editCode::store, so Ctrl+A, which has no row, goes into the entry as a character. A
    // zero byte has a row with 0x10 for the same reason: left at zero, it would be stored instead
    // of beeping.
    std::array<uint8_t, 32> codes{};  // every other control character stays a character
    for (const EditingKey& key : table)
        if (!key.extended) codes[key.code] = key.editCode;
    return codes;
}();

constexpr std::array<uint8_t, 256> extendedCodes = [] {
    std::array<uint8_t, 256> codes{};
    // An extended key carries no character, so a scan code without a row must not stay at zero:
    // the editor would take that as store and put a zero byte into the entry. With 0x80 it reaches
    // a step that beeps.
    codes.fill(editCode::otherExtended);
    // A scan code should have a single row, since a second one would overwrite the first here, and
    // codesAgree compares rows by EditCode, not by key.
    for (const EditingKey& key : table)
        if (key.extended) codes[key.code] = key.editCode;
    return codes;
}();

// With 256 entries, every value of an 8-bit EditCode is a valid index. Ctrl+Left, for example,
// becomes 0x02 in extendedCodes, and entry 0x02 here holds previousWord with insert mode ended.
constexpr std::array<EditStep, 256> steps = [] {
    std::array<EditStep, 256> all{};
    all.fill({EditAction::beep, false});
    for (const EditingKey& key : table) all[key.editCode] = {key.action, key.endsInsertMode};
    return all;
}();

}  // namespace editingTable

// The span views the table itself, which has static storage, so it stays valid for the whole run.
std::span<const EditingKey> editingKeys() { return table; }

}  // namespace velmorique
