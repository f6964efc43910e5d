/*
 * Checks the mapping behind the line editor's keys in its two stages: a control byte or scan code
 * becomes an edit code, and editStep turns that code into an action and a flag for ending insert
 * mode. The first two tests compare whole byte ranges with tables written out here, and the third
 * walks the edit codes from 1 to 0xFF.
 */
#include "console/editing_keys.h"

#include <gtest/gtest.h>

#include <set>

using namespace velmorique;

// The key tables as the editor's description gives them, written out again as its oracle.
TEST(EditingKeys, ControlCharactersGiveTheirEditCodes) {
    // Indexed by the control character itself: entry 0x1B holds 0x15, so Esc and Ctrl+U share one
    // code, while the entry of Ctrl+A is 0x00, a character to be stored.
    const uint8_t expected[32] = {
        0x10, 0x00, 0x02, 0x03, 0x00, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x00,
        0x00, 0x00, 0x12, 0x00, 0x14, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x15, 0x1C, 0x1D, 0x1E, 0x1F,
    };
    for (int c = 0; c < 32; ++c) EXPECT_EQ(controlEditCode(static_cast<uint8_t>(c)), expected[c]) << c;
    for (int c = 0x20; c < 0x100; ++c) EXPECT_EQ(controlEditCode(static_cast<uint8_t>(c)), editCode::store) << c;
}

TEST(EditingKeys, ExtendedKeysGiveTheirEditCodesAndEveryOtherOne80h) {
    const std::pair<uint8_t, uint8_t> table[] = {
        {0x3B, 0x20}, {0x3C, 0x21}, {0x3D, 0x22}, {0x3E, 0x23}, {0x3F, 0x24}, {0x40, 0x25}, {0x41, 0x26},
        {0x42, 0x27}, {0x43, 0x28}, {0x44, 0x29}, {0x85, 0x2A}, {0x86, 0x2B}, {0x73, 0x02}, {0x75, 0x05},
        {0x74, 0x06}, {0x47, 0x0B}, {0x77, 0x0C}, {0x4F, 0x0E}, {0x52, 0x12}, {0x76, 0x1A}, {0x4D, 0x1C},
        {0x4B, 0x1D}, {0x48, 0x1E}, {0x50, 0x1F}, {0x53, 0x7F},
    };
    // Collects the scan codes the table covers, so that the sweep below expects otherExtended for
    // the rest, 0x49 among them.
    std::set<int> listed;
    for (const auto& [scanCode, code] : table) {
        EXPECT_EQ(extendedEditCode(scanCode), code) << int(scanCode);
        listed.insert(scanCode);
    }
    for (int s = 0; s < 0x100; ++s) {
        if (listed.count(s)) continue;
        EXPECT_EQ(extendedEditCode(static_cast<uint8_t>(s)), editCode::otherExtended) << s;
    }
}

TEST(EditingKeys, EveryCodeActsAsItsTableSaysAndTheFirstElevenEndInsertMode) {
    struct Row {
        uint8_t code;
        EditAction action;
        bool endsInsertMode;
    };
    using A = EditAction;
    const Row rows[] = {
        {0x02, A::previousWord, true}, {0x03, A::breakEntry, true},        {0x05, A::eraseToEnd, true},
        {0x06, A::nextWord, true},     {0x0A, A::nothing, true},           {0x0B, A::cursorToStart, true},
        {0x0D, A::finish, true},       {0x0E, A::cursorToEnd, true},       {0x15, A::eraseEntry, true},
        {0x1C, A::cursorRight, true},  {0x1D, A::cursorLeft, true},        {0x08, A::deleteLeft, false},
        {0x09, A::tab, false},         {0x12, A::switchInsertMode, false}, {0x14, A::switchKeyLabels, false},
        {0x7F, A::deleteUnder, false},
    };
    // Gathers the codes that have an action or are silent; a code left out must beep, such as 0x1E
    // and 0x1F, which scan codes 0x48 and 0x50 give.
    std::set<int> acting;
    for (const Row& r : rows) {
        EXPECT_EQ(editStep(r.code).action, r.action) << int(r.code);
        EXPECT_EQ(editStep(r.code).endsInsertMode, r.endsInsertMode) << int(r.code);
        acting.insert(r.code);
    }
    for (int code = 0x20; code <= 0x2B; ++code) {  // the function keys: silent
        EXPECT_EQ(editStep(static_cast<uint8_t>(code)).action, A::ignore) << code;
        acting.insert(code);
    }
    // Starts at 1 because code 0 means a character to store, not an editing action.
    for (int code = 1; code < 0x100; ++code) {
        if (acting.count(code)) continue;
        EXPECT_EQ(editStep(static_cast<uint8_t>(code)).action, A::beep) << code;
        EXPECT_FALSE(editStep(static_cast<uint8_t>(code)).endsInsertMode) << code;
    }
}
