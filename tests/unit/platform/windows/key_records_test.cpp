/*
 * Checks how console key records become PC keys: a press with its make code for the watch, and,
 * where there is one, the pair the BIOS would give. The table tests use a new KeyRecordTranslator
 * for each record, so nothing carries over between rows. The tests on releases, characters made
 * with Alt, surrogate halves and control events keep one translator through several calls, because
 * there the result depends on what came before. The order of the calls in those tests is therefore
 * part of what they check.
 */
#include "platform/windows/key_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scan_codes.h"
#include "platform/shared/pc_key_facts.h"

using namespace velmorique;

namespace {

constexpr uint32_t ctrl = controlKey::leftCtrl, alt = controlKey::leftAlt, shift = controlKey::shift;
// AltGr arrives from Windows as right Alt together with left Ctrl, which is why the AltGr rows
// below expect ctrl to be true. The enhanced flag tells the cursor block from the keypad: Up with
// it gives E0h 48h, without it 0 48h.
constexpr uint32_t altGr = controlKey::rightAlt | controlKey::leftCtrl, enhanced = controlKey::enhancedKey;

KeyRecord down(uint16_t virtualKey, uint16_t scanCode, char16_t character, uint32_t controlKeys = 0) {
    return {true, 1, virtualKey, scanCode, character, controlKeys};
}
// Works on a copy, so the press passed in can be used again. Character and control keys stay as
// given, and a test that needs other values at the release has to build them into the record.
KeyRecord up(KeyRecord record) {
    record.keyDown = false;
    return record;
}

// What a PC key press is, as a test reads it.
struct Expected {
    uint8_t makeCode;
    bool ctrl;
    // Empty means that the press is there for the watch but brings no pair, as for Ctrl alone or
    // the pause keys. This is a different result from noAction, which is a pair.
    std::optional<BiosKey> bios;
};

constexpr BiosKey noAction{0, scan::unassigned};

}  // namespace

// Records as wine's console and Windows' own deliver them, each to the key pair the PC's
// BIOS gives for the key and the make code its watch sees.
TEST(KeyRecords, EachKeyGivesThePcKey) {
    struct Case {
        const char* what;
        KeyRecord record;
        Expected expected;
    };
    // The rows pin down which part of a record decides. The enhanced flag picks the first byte for
    // Ctrl+End (E0h 75h), while Alt+Left gives 0 9Bh in spite of it. Break, pause and printer keys
    // take the make code of the PC key they stand for, not the record's own: Ctrl+S comes with 1Fh
    // and leaves as Num Lock with Ctrl. Alpha's byte in code page 437 is E0h, the same as the
    // first byte of an extended key, so its scan code 0 is what tells the two apart.
    const Case cases[] = {
        {"a", down('A', 0x1E, u'a'), {0x1E, false, BiosKey{'a', 0x1E}}},
        {"A with Shift", down('A', 0x1E, u'A', shift), {0x1E, false, BiosKey{'A', 0x1E}}},
        {"Ctrl+A", down('A', 0x1E, 0x01, ctrl), {0x1E, true, BiosKey{0x01, 0x1E}}},
        {"Up of the cursor block", down(vk::up, 0x48, 0, enhanced), {0x48, false, BiosKey{0xE0, 0x48}}},
        {"Up of the keypad (wine's, too)", down(vk::up, 0x48, 0), {0x48, false, BiosKey{0, 0x48}}},
        {"Home with no scan code", down(vk::home, 0, 0), {0x47, false, BiosKey{0, 0x47}}},
        {"Shift+Home", down(vk::home, 0x47, 0, shift | enhanced), {0x47, false, BiosKey{0xE0, 0x47}}},
        {"Ctrl+Left", down(vk::left, 0x4B, 0, ctrl), {0x4B, true, BiosKey{0, 0x73}}},
        {"Ctrl+End", down(vk::end, 0x4F, 0, ctrl | enhanced), {0x4F, true, BiosKey{0xE0, 0x75}}},
        {"Ctrl+Up of the keypad", down(vk::up, 0x48, 0, ctrl), {0x48, true, BiosKey{0, 0x8D}}},
        {"Alt+Left", down(vk::left, 0x4B, 0, alt | enhanced), {0x4B, false, BiosKey{0, 0x9B}}},
        {"Insert", down(vk::insert, 0x52, 0, enhanced), {0x52, false, BiosKey{0xE0, 0x52}}},
        {"Delete", down(vk::del, 0x53, 0, enhanced), {0x53, false, BiosKey{0xE0, 0x53}}},
        {"Esc without its character (wine)", down(vk::escape, 0x01, 0), {0x01, false, BiosKey{0x1B, 0x01}}},
        {"Esc with its character", down(vk::escape, 0x01, 0x1B), {0x01, false, BiosKey{0x1B, 0x01}}},
        {"Enter", down(vk::enter, 0x1C, 0x0D), {0x1C, false, BiosKey{0x0D, 0x1C}}},
        {"Ctrl+Enter", down(vk::enter, 0x1C, 0x0A, ctrl), {0x1C, true, BiosKey{0x0A, 0x1C}}},
        {"Backspace", down(vk::back, 0x0E, 0x08), {0x0E, false, BiosKey{0x08, 0x0E}}},
        {"Ctrl+Backspace", down(vk::back, 0x0E, 0x7F, ctrl), {0x0E, true, BiosKey{0x7F, 0x0E}}},
        {"Tab", down(vk::tab, 0x0F, 0x09), {0x0F, false, BiosKey{0x09, 0x0F}}},
        {"Shift+Tab", down(vk::tab, 0x0F, 0x09, shift), {0x0F, false, BiosKey{0, 0x0F}}},
        {"F1", down(vk::f1, 0x3B, 0), {0x3B, false, BiosKey{0, 0x3B}}},
        {"F11", down(vk::f12 - 1, 0x57, 0), {0x57, false, BiosKey{0, 0x85}}},
        {"F12", down(vk::f12, 0x58, 0), {0x58, false, BiosKey{0, 0x86}}},
        {"Shift+F1", down(vk::f1, 0x3B, 0, shift), {0x3B, false, BiosKey{0, 0x54}}},
        {"Alt+x", down('X', 0x2D, u'x', alt), {0x2D, false, BiosKey{0, 0x2D}}},
        {"Alt+1", down('1', 0x02, u'1', alt), {0x02, false, BiosKey{0, 0x78}}},
        {"Alt+comma has no pair", down(0xBC, 0x33, u',', alt), {0x33, false, noAction}},
        {"Ctrl+2, the zero byte", down('2', 0x03, 0, ctrl | shift), {0x03, true, noAction}},
        {"a sequence the console could not name", down(0, 0, 0), {scan::unassigned, false, noAction}},
        {"e acute, as a character alone", down(0, 0, u'\u00e9'), {scan::slash, false, BiosKey{0x82, 0}}},
        {"alpha is a character, never an extended key", down(0, 0, u'\u03b1'), {scan::slash, false, BiosKey{0xE0, 0}}},
        {"AltGr+2 types the superscript two", down('2', 0x03, u'\u00b2', altGr), {0x03, true, BiosKey{0xFD, 0}}},
        {"the euro sign has no byte", down('E', 0x12, u'\u20ac', altGr), {0x12, true, noAction}},
        {"Ctrl+C is Ctrl+Break", down('C', 0x2E, 0x03, ctrl), {scan::scrollLock, true, BiosKey{0, 0}}},
        {"Ctrl+Break", down(vk::cancel, 0x46, 0, ctrl), {scan::scrollLock, true, BiosKey{0, 0}}},
        {"Ctrl+Scroll Lock", down(vk::scrollLock, 0x46, 0, ctrl), {scan::scrollLock, true, BiosKey{0, 0}}},
        {"Ctrl+S pauses", down('S', 0x1F, 0x13, ctrl), {scan::numLock, true, std::nullopt}},
        {"Pause", down(vk::pause, 0x45, 0), {scan::numLock, true, std::nullopt}},
        {"Ctrl+Num Lock", down(vk::numLock, 0x45, 0, ctrl | enhanced), {scan::numLock, true, std::nullopt}},
        {"Ctrl+P is Ctrl+PrtSc", down('P', 0x19, 0x10, ctrl), {scan::printScreen, true, BiosKey{0, 0x72}}},
        {"Ctrl+PrtSc", down(vk::snapshot, 0x37, 0, ctrl), {scan::printScreen, true, BiosKey{0, 0x72}}},
        {"Ctrl alone", down(vk::control, 0x1D, 0, ctrl), {0x1D, true, std::nullopt}},
        {"right Shift", down(vk::shift, 0x36, 0, shift), {0x36, false, std::nullopt}},
        {"Caps Lock", down(vk::capsLock, 0x3A, 0), {0x3A, false, std::nullopt}},
    };
    for (const Case& c : cases) {
        // A translator kept from row to row would remember held keys and breaks already reported,
        // and the several break rows could then be taken for one another's twins.
        const std::vector<PcKey> keys = KeyRecordTranslator().translate(c.record);
        // Stops the test here on a wrong count, since the lines below read keys[0]. Modifiers and
        // pause keys must give one key too, although they have no pair.
        ASSERT_EQ(keys.size(), 1u) << c.what;
        EXPECT_EQ(keys[0].press.makeCode, c.expected.makeCode) << c.what;
        EXPECT_EQ(keys[0].press.ctrl, c.expected.ctrl) << c.what;
        EXPECT_FALSE(keys[0].press.released) << c.what;
        EXPECT_EQ(keys[0].bios, c.expected.bios) << c.what;
    }
}

namespace {

// Searches the translator's table backwards, from the PC key to the first virtual key listed for
// it, and gives nothing when the key has no entry.
std::optional<uint16_t> virtualKeyOf(pcKeys::Key key) {
    for (const VirtualKeyName& k : tableVirtualKeys())
        if (k.key == key) return k.virtualKey;
    return std::nullopt;
}

uint32_t flagsOf(pcKeys::Held held) { return (held.shift ? shift : 0) | (held.ctrl ? ctrl : 0) | (held.alt ? alt : 0); }

}  // namespace

TEST(KeyRecords, EveryKeyOfThePcsTableHasAVirtualKey) {
    // Walks the enumeration by number, so it relies on the keys being numbered from 0 without
    // gaps.
    for (std::size_t i = 0; i < pcKeys::keyCount; ++i)
        EXPECT_TRUE(virtualKeyOf(static_cast<pcKeys::Key>(i)).has_value()) << "key " << i;
}

// The keys of the PC's key table give, by their virtual keys, what the PC gives for them
// alone and with Shift, Ctrl or Alt (the cursor block's keys as the enhanced ones).
TEST(KeyRecords, TheTablesKeysGiveThePcsPairs) {
    for (const velmorique::testing::PcKeyFact& fact : velmorique::testing::pcKeyFacts) {
        // A key without an entry becomes virtual key 0 here and is looked up no further; the test
        // above is the one that names it.
        const uint16_t virtualKey = virtualKeyOf(fact.key).value_or(0);
        for (const velmorique::testing::HeldCase& h : velmorique::testing::heldCases) {
            // The character is 0 and the scan code is that of the key alone, whatever is held. The
            // right pair can then come only from the virtual key and the flags, not from a
            // character the console supplied.
            const KeyRecord record = down(virtualKey, fact.alone.makeCode, 0, flagsOf(h.held) | enhanced);
            const std::vector<PcKey> keys = KeyRecordTranslator().translate(record);
            ASSERT_EQ(keys.size(), 1u) << h.what << fact.what;
            EXPECT_EQ(keys[0], velmorique::testing::expectedPress(fact, h)) << h.what << fact.what;
        }
    }
}

TEST(KeyRecords, KeysThePcLacksMeanNothing) {
    // Alt with the keypad's End differs from Alt with the cursor block's keys by the missing
    // enhanced flag. Alt+Left in the table above carries the flag and does give a key.
    const KeyRecord records[] = {
        down(0x5B, 0x5B, 0),          // the Windows key
        down(0xAD, 0, 0),             // volume mute
        down(0x61, 0x4F, 0, alt),     // Alt with the keypad's 1: a digit of a character made with Alt
        down(vk::end, 0x4F, 0, alt),  // the same key with Num Lock off
        up(down('A', 0x1E, u'a')),    // a release whose press never came
    };
    // The new translator has seen no press, which is what makes the last record a release without
    // one.
    for (const KeyRecord& r : records)
        EXPECT_TRUE(KeyRecordTranslator().translate(r).empty()) << r.virtualKey << " " << r.keyDown;
}

TEST(KeyRecords, AReleaseRepeatsWhatItsPressMeant) {
    KeyRecordTranslator t;
    // Ctrl let go before S: the release is still the pause key's, as the watch judges it.
    t.translate(down(vk::control, 0x1D, 0, ctrl));
    const std::vector<PcKey> pressed = t.translate(down('S', 0x1F, 0x13, ctrl));
    t.translate(up(down(vk::control, 0x1D, 0)));
    // Taken alone, this record would be a plain s with make code 1Fh. The translator has to recall
    // the press and answer with Num Lock and Ctrl, or the watch would see a different key let go
    // than the one pressed.
    const std::vector<PcKey> released = t.translate(up(down('S', 0x1F, u's')));
    ASSERT_EQ(pressed.size(), 1u);
    ASSERT_EQ(released.size(), 1u);
    KeyPress expected = pressed[0].press;
    expected.released = true;
    EXPECT_EQ(released[0].press, expected);
    // A release brings no pair, so one press cannot be read as two keys.
    EXPECT_EQ(released[0].bios, std::nullopt);
    EXPECT_TRUE(t.translate(up(down('S', 0x1F, u's'))).empty());  // released once only
}

TEST(KeyRecords, ARepeatedRecordIsThatManyPressesUpToTheBuffersRoom) {
    struct Case {
        uint16_t repeat;
        std::size_t presses;
    };
    // A count of 0 still means one press, and 65535 is cut to KeyBuffer::capacity, so a huge count
    // cannot make a list longer than the buffer holds.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{15, 15}, Case{65535, KeyBuffer::capacity}}) {
        KeyRecord r = down('A', 0x1E, u'a');
        r.repeatCount = c.repeat;
        EXPECT_EQ(KeyRecordTranslator().translate(r).size(), c.presses) << c.repeat;
    }
}

TEST(KeyRecords, ACharacterMadeWithAltAndTheKeypadComesWithAltsRelease) {
    KeyRecordTranslator t;
    EXPECT_TRUE(t.translate(down(vk::menu, 0x38, 0, alt)).size() == 1);  // Alt, for the watch
    // Virtual keys 60h to 69h are the keypad's digits. The three typed here spell 130, which is
    // 82h, the byte of e acute in code page 437. They give no keys of their own, or the prompt
    // would receive them besides the character.
    EXPECT_TRUE(t.translate(down(0x60 + 1, 0x4F, 0, alt)).empty());
    EXPECT_TRUE(t.translate(down(0x60 + 3, 0x51, 0, alt)).empty());
    EXPECT_TRUE(t.translate(down(0x60 + 0, 0x52, 0, alt)).empty());
    const std::vector<PcKey> keys = t.translate(up(down(vk::menu, 0x38, u'\u00e9')));
    // The order matters: Alt's release comes first for the watch, then the character as a key of
    // its own, with scan code 0.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0].press.released);  // Alt let go
    EXPECT_EQ(keys[0].bios, std::nullopt);
    EXPECT_EQ(keys[1].bios, (BiosKey{0x82, 0}));
}

TEST(KeyRecords, ACharacterBeyondTheBmpIsOneKeyWithoutAnAction) {
    KeyRecordTranslator t;
    // The first half of a surrogate pair is held back until the second arrives. D83Dh and DE00h
    // join to U+1F600, which has no byte in code page 437, hence one key with noAction rather than
    // two.
    EXPECT_TRUE(t.translate(down(0, 0, u'\xd83d')).empty());
    const std::vector<PcKey> keys = t.translate(down(0, 0, u'\xde00'));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].bios, noAction);
    // Either answer is accepted for the release, none or one; it must just not grow into more
    // keys.
    EXPECT_TRUE(t.translate(up(down(0, 0, u'\xde00'))).size() <= 1);
    EXPECT_TRUE(KeyRecordTranslator().translate(down(0, 0, u'\xde00')).empty());  // half a character
}

// A console may report Ctrl+C or Ctrl+Break as a control event, as a key record, or as
// both; each press is one break, whichever way it came.
TEST(KeyRecords, AControlEventAndItsKeyRecordAreOnePress) {
    struct Step {
        bool event;
        ControlKey key;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::size_t breaks;
    };
    const Step eventC{true, ControlKey::ctrlC}, recordC{false, ControlKey::ctrlC};
    const Step eventBreak{true, ControlKey::ctrlBreak}, recordBreak{false, ControlKey::ctrlBreak};
    // Twins cancel in either order, one for one and by key. In the last row the two events give
    // two breaks, the first two records are their twins and give none, and the third record has no
    // event left to match, so it is a new press and the total is 3.
    const Case cases[] = {
        {"an event alone (wine)", {eventC}, 1},
        {"a record alone (Windows without processed input)", {recordC}, 1},
        {"an event, then its record", {eventC, recordC}, 1},
        {"a record, then its event", {recordBreak, eventBreak}, 1},
        {"two events", {eventC, eventC}, 2},
        {"two presses, each both ways", {recordC, recordC, eventC, eventC}, 2},
        {"Ctrl+C and Ctrl+Break are different keys", {eventBreak, recordC}, 2},
        {"events only, then records only", {eventC, eventC, recordC, recordC, recordC}, 3},
    };
    for (const Case& c : cases) {
        // Events left without a twin must not swallow records of the next case.
        KeyRecordTranslator t;
        std::size_t breaks = 0;
        for (const Step& s : c.steps) {
            // Both records translate to the same pair and make code, so twins have to be matched
            // by the key pressed, not by the result.
            const KeyRecord record =
                s.key == ControlKey::ctrlC ? down('C', 0x2E, 0x03, ctrl) : down(vk::cancel, 0x46, 0, ctrl);
            // A twin gives an empty list, so the loop body does not run and the count stays as it
            // was.
            for (const PcKey& key : s.event ? t.controlEvent(s.key) : t.translate(record)) {
                EXPECT_EQ(key.bios, (BiosKey{0, 0})) << c.what;
                EXPECT_EQ(key.press.makeCode, scan::scrollLock) << c.what;
                ++breaks;
            }
        }
        EXPECT_EQ(breaks, c.breaks) << c.what;
    }
}

TEST(KeyRecords, TheReleaseOfATwinRecordIsNoKeyEither) {
    KeyRecordTranslator t;
    // The event has already reported this press. Its record is swallowed and must not be noted as
    // a held key, or the release that follows would come out as one.
    ASSERT_EQ(t.controlEvent(ControlKey::ctrlBreak).size(), 1u);
    const KeyRecord record = down(vk::cancel, 0x46, 0, ctrl);
    EXPECT_TRUE(t.translate(record).empty());
    EXPECT_TRUE(t.translate(up(record)).empty());
}
