#include <gtest/gtest.h>

#include <string>

#include "platform/posix/key_decoder.h"
#include "platform/scan_codes.h"
#include "platform/shared/pc_key_facts.h"
#include "platform/web/key_translation.h"
#include "scripted_page.h"

using namespace velmorique;
using velmorique::testing::keyDown;
using velmorique::testing::keyUp;

namespace {

std::optional<PcKey> translated(const BrowserKey& event) { return KeyTranslator().translate(event); }

// What the terminal back end makes of the bytes a terminal sends for a key.
std::optional<PcKey> fromTerminal(std::string_view bytes) {
    KeyDecoder decoder(true);
    for (const char c : bytes) decoder.feed(static_cast<uint8_t>(c));
    decoder.timeout();  // a lone Esc is the Esc key
    const auto keys = decoder.takeKeys();
    if (keys.size() != 1) return std::nullopt;
    return keys[0];
}

std::string describe(const BrowserKey& e) {
    return std::string(e.ctrl ? "Ctrl+" : "") + (e.alt ? "Alt+" : "") + (e.shift ? "Shift+" : "") + e.code + " '" +
           e.key + "'";
}

constexpr bool ctrl = true, alt = true, shift = true, no = false;

}  // namespace

// The keys a terminal sends as they are, and the characters, give what the terminal back
// end delivers for its bytes. Modified keys differ: a terminal's sequences for them are
// keys the editor has no action for, where the page gives the PC's own pairs (below).
TEST(KeyTranslation, KeysGiveWhatTheTerminalBackEndDelivers) {
    struct Case {
        BrowserKey event;
        std::string terminalBytes;
    };
    const Case cases[] = {
        {keyDown("KeyA", "a"), "a"},
        {keyDown("KeyA", "A", no, no, shift), "A"},
        {keyDown("Digit1", "1"), "1"},
        {keyDown("Digit1", "!", no, no, shift), "!"},
        {keyDown("Space", " "), " "},
        {keyDown("Period", "."), "."},
        {keyDown("Minus", "-"), "-"},
        {keyDown("Equal", "+", no, no, shift), "+"},
        {keyDown("Numpad7", "7"), "7"},
        {keyDown("NumpadAdd", "+"), "+"},
        {keyDown("Enter", "Enter"), "\r"},
        {keyDown("NumpadEnter", "Enter"), "\r"},
        {keyDown("Enter", "Enter", no, no, shift), "\r"},
        {keyDown("Backspace", "Backspace"), "\x7f"},
        {keyDown("Tab", "Tab"), "\t"},
        {keyDown("Escape", "Escape"), "\x1b"},
        {keyDown("ArrowUp", "ArrowUp"), "\x1b[A"},
        {keyDown("ArrowDown", "ArrowDown"), "\x1b[B"},
        {keyDown("ArrowRight", "ArrowRight"), "\x1b[C"},
        {keyDown("ArrowLeft", "ArrowLeft"), "\x1b[D"},
        {keyDown("Home", "Home"), "\x1b[H"},
        {keyDown("End", "End"), "\x1b[F"},
        {keyDown("Insert", "Insert"), "\x1b[2~"},
        {keyDown("Delete", "Delete"), "\x1b[3~"},
        {keyDown("PageUp", "PageUp"), "\x1b[5~"},
        {keyDown("PageDown", "PageDown"), "\x1b[6~"},
        {keyDown("F1", "F1"), "\x1bOP"},
        {keyDown("F4", "F4"), "\x1bOS"},
        {keyDown("F5", "F5"), "\x1b[15~"},
        {keyDown("F10", "F10"), "\x1b[21~"},
        {keyDown("F11", "F11"), "\x1b[23~"},
        {keyDown("F12", "F12"), "\x1b[24~"},
        {keyDown("KeyA", "a", ctrl), "\x01"},
        {keyDown("KeyA", "A", ctrl, no, shift), "\x01"},
        {keyDown("KeyD", "d", ctrl), "\x04"},
        {keyDown("KeyH", "h", ctrl), "\x08"},
        {keyDown("KeyM", "m", ctrl), "\r"},
        {keyDown("KeyT", "t", ctrl), "\x14"},
        {keyDown("KeyU", "u", ctrl), "\x15"},
        {keyDown("KeyS", "s", ctrl), "\x13"},
        {keyDown("KeyP", "p", ctrl), "\x10"},
        {keyDown("BracketLeft", "[", ctrl), "\x1b"},
        {keyDown("Backslash", "\\", ctrl), "\x1c"},
        {keyDown("BracketRight", "]", ctrl), "\x1d"},
        {keyDown("Digit6", "^", ctrl, no, shift), "\x1e"},
        {keyDown("Minus", "_", ctrl, no, shift), "\x1f"},
        {keyDown("Space", " ", ctrl), std::string(1, '\0')},
        {keyDown("Digit1", "1", ctrl), "1"},
        {keyDown("KeyE", "€"), "€"},
    };
    for (const Case& c : cases) {
        const auto web = translated(c.event);
        const auto terminal = fromTerminal(c.terminalBytes);
        ASSERT_TRUE(web.has_value()) << describe(c.event);
        ASSERT_TRUE(terminal.has_value()) << describe(c.event);
        EXPECT_EQ(web->bios, terminal->bios) << describe(c.event);
        EXPECT_EQ(web->press.makeCode, terminal->press.makeCode) << describe(c.event);
        EXPECT_FALSE(web->press.released);
    }
}

namespace {

std::string_view codeOf(pcKeys::Key key) {
    for (const KeyCode& k : tableKeyCodes())
        if (k.key == key) return k.code;
    return {};
}

}  // namespace

TEST(KeyTranslation, EveryKeyOfThePcsTableHasACode) {
    for (std::size_t i = 0; i < pcKeys::keyCount; ++i)
        EXPECT_FALSE(codeOf(static_cast<pcKeys::Key>(i)).empty()) << "key " << i;
}

// The keys of the PC's key table give, by their codes, what the PC gives for them alone and
// with Shift, Ctrl or Alt: Shift+Left is Left, Ctrl+Enter a line feed with Enter's scan code.
TEST(KeyTranslation, TheTablesKeysGiveThePcsPairs) {
    for (const velmorique::testing::PcKeyFact& fact : velmorique::testing::pcKeyFacts) {
        const std::string code(codeOf(fact.key));
        for (const velmorique::testing::HeldCase& h : velmorique::testing::heldCases) {
            EXPECT_EQ(translated(keyDown(code, code, h.held.ctrl, h.held.alt, h.held.shift)),
                      velmorique::testing::expectedPress(fact, h))
                << h.what << fact.what;
        }
    }
}

// The keypad without Num Lock gives the cursor block's scan codes without the E0h, as the
// PC's keypad does; Alt with a letter or digit gives 0 with the PC's code for it.
TEST(KeyTranslation, TheKeypadAndAltGiveThePcsPairs) {
    struct Case {
        BrowserKey event;
        PcKey pc;
    };
    const Case cases[] = {
        {keyDown("Numpad7", "Home"), {{.makeCode = 0x47}, BiosKey{0, 0x47}}},
        {keyDown("Numpad4", "ArrowLeft"), {{.makeCode = 0x4B}, BiosKey{0, 0x4B}}},
        {keyDown("Numpad4", "ArrowLeft", ctrl), {{.makeCode = 0x4B, .ctrl = true}, BiosKey{0, 0x73}}},
        {keyDown("NumpadDecimal", "Delete"), {{.makeCode = 0x53}, BiosKey{0, 0x53}}},
        {keyDown("KeyX", "x", no, alt), {{.makeCode = 0x2D, .alt = true}, BiosKey{0, 0x2D}}},
        {keyDown("KeyX", "X", no, alt, shift), {{.makeCode = 0x2D, .alt = true, .shift = true}, BiosKey{0, 0x2D}}},
        {keyDown("Digit1", "1", no, alt), {{.makeCode = 0x02, .alt = true}, BiosKey{0, 0x78}}},
        {keyDown("Digit0", "0", no, alt), {{.makeCode = 0x0B, .alt = true}, BiosKey{0, 0x81}}},
        {keyDown("Equal", "=", no, alt), {{.makeCode = 0x0D, .alt = true}, BiosKey{0, 0x83}}},
        {keyDown("Comma", ",", no, alt), {{.makeCode = 0x33, .alt = true}, BiosKey{0, 0xFF}}},  // no pair known
    };
    for (const Case& c : cases) EXPECT_EQ(translated(c.event), c.pc) << describe(c.event);
}

// Keys a terminal cannot send, or sends as something else: the PC's own codes, and every
// glyph typed as text with scan code 0, so that it is never taken as a control or as the
// cursor block's E0h prefix.
TEST(KeyTranslation, KeysOnlyAPcKeyboardHas) {
    struct Case {
        BrowserKey event;
        PcKey pc;
    };
    const std::optional<BiosKey> none;
    const Case cases[] = {
        {keyDown("Pause", "Pause"), {{.makeCode = 0x45, .ctrl = true}, none}},
        {keyDown("Pause", "Pause", ctrl), {{.makeCode = 0x46, .ctrl = true}, BiosKey{0, 0}}},
        {keyDown("ScrollLock", "ScrollLock", ctrl), {{.makeCode = 0x46, .ctrl = true}, BiosKey{0, 0}}},
        {keyDown("KeyC", "c", ctrl), {{.makeCode = 0x46, .ctrl = true}, BiosKey{0, 0}}},
        {keyDown("NumLock", "NumLock", ctrl), {{.makeCode = 0x45, .ctrl = true}, none}},
        {keyDown("PrintScreen", "PrintScreen", ctrl), {{.makeCode = 0x37, .ctrl = true}, BiosKey{0, 0x72}}},
        {keyDown("ScrollLock", "ScrollLock"), {{.makeCode = 0x46}, none}},
        {keyDown("NumLock", "NumLock"), {{.makeCode = 0x45}, none}},
        {keyDown("PrintScreen", "PrintScreen"), {{.makeCode = 0x37}, none}},
        {keyDown("CapsLock", "CapsLock"), {{.makeCode = 0x3A}, none}},
        {keyDown("ShiftLeft", "Shift", no, no, shift), {{.makeCode = 0x2A, .shift = true}, none}},
        {keyDown("ShiftRight", "Shift", no, no, shift), {{.makeCode = 0x36, .shift = true}, none}},
        {keyDown("ControlRight", "Control", ctrl), {{.makeCode = 0x1D, .ctrl = true}, none}},
        {keyDown("AltLeft", "Alt", no, alt), {{.makeCode = 0x38, .alt = true}, none}},
        {keyDown("Pause", "Pause", ctrl, alt), {{.makeCode = 0x46, .ctrl = true, .alt = true}, BiosKey{0, 0}}},
        {keyDown("Insert", "Insert"), {{.makeCode = 0x52}, BiosKey{0xE0, 0x52}}},
        {keyDown("Backspace", "Backspace", ctrl), {{.makeCode = 0x0E, .ctrl = true}, BiosKey{0x7F, 0x0E}}},
        {keyDown("Tab", "Tab", ctrl), {{.makeCode = 0x0F, .ctrl = true}, BiosKey{0, 0x94}}},
        {keyDown("Numpad5", "Clear"), {{.makeCode = 0xFF}, BiosKey{0, 0xFF}}},
        {keyDown("KeyE", "é"), {{.makeCode = 0x35}, BiosKey{0x82, 0}}},
        {keyDown("KeyA", "α"), {{.makeCode = 0x35}, BiosKey{0xE0, 0}}},
        {keyDown("", "♪"), {{.makeCode = 0x1C}, BiosKey{0x0D, 0}}},
        {keyDown("", "☺"), {{.makeCode = 0x1E}, BiosKey{0x01, 0}}},
        {keyDown("", "⌂"), {{.makeCode = 0x35}, BiosKey{0x7F, 0}}},
        {keyDown("Digit2", "@", ctrl, alt), {{.makeCode = 0x35, .ctrl = true, .alt = true}, BiosKey{'@', 0x35}}},
        {keyDown("KeyQ", "q", ctrl, alt), {{.makeCode = 0x10, .ctrl = true, .alt = true}, BiosKey{0, 0x10}}},
        {keyDown("", "\x03"), {{.makeCode = 0xFF}, BiosKey{0, 0xFF}}},  // a control character as text beeps
        {keyDown("", "\n"), {{.makeCode = 0xFF}, BiosKey{0, 0xFF}}},
        {keyDown("", "\x7f"), {{.makeCode = 0xFF}, BiosKey{0, 0xFF}}},
    };
    for (const Case& c : cases) EXPECT_EQ(translated(c.event), c.pc) << describe(c.event);
}

TEST(KeyTranslation, KeysThatAreNoPcKeyGiveNothing) {
    for (const BrowserKey& e : {keyDown("Quote", "Dead"), keyDown("KeyA", "Unidentified"), keyDown("MetaLeft", "Meta"),
                                keyDown("AudioVolumeUp", "AudioVolumeUp"), keyDown("KeyE", "e\u0301"), keyUp("KeyA")})
        EXPECT_FALSE(translated(e).has_value()) << describe(e);
}

// Each release repeats what its own press meant, whatever was let go first, so that the
// keyboard watch judges it like that press.
TEST(KeyTranslation, ReleasesRepeatTheirPress) {
    struct Step {
        BrowserKey event;
        std::optional<PcKey> pc;
    };
    const std::optional<BiosKey> none;
    const KeyPress pauseRelease{.makeCode = 0x45, .released = true, .ctrl = true};
    const std::vector<std::vector<Step>> sequences = {
        {// Ctrl+S, Ctrl let go first: S's release is still the pause key's
         {keyDown("ControlLeft", "Control", ctrl), PcKey{{.makeCode = 0x1D, .ctrl = true}, none}},
         {keyDown("KeyS", "s", ctrl), PcKey{{.makeCode = 0x45, .ctrl = true}, none}},
         {keyUp("ControlLeft"), PcKey{{.makeCode = 0x1D, .released = true, .ctrl = true}, none}},
         {keyUp("KeyS"), PcKey{pauseRelease, none}}},
        {// the Pause key, with Ctrl never held
         {keyDown("Pause", "Pause"), PcKey{{.makeCode = 0x45, .ctrl = true}, none}},
         {keyUp("Pause"), PcKey{pauseRelease, none}}},
        {// a typed letter, held until it repeats
         {keyDown("KeyA", "a"), PcKey{{.makeCode = 0x1E}, BiosKey{'a', 0x1E}}},
         {keyDown("KeyA", "a"), PcKey{{.makeCode = 0x1E}, BiosKey{'a', 0x1E}}},
         {keyUp("KeyA"), PcKey{{.makeCode = 0x1E, .released = true}, none}},
         {keyUp("KeyA"), std::nullopt}},
        {// a key the PC has no code for leaves no release either
         {keyDown("Quote", "Dead"), std::nullopt},
         {keyUp("Quote"), std::nullopt}},
    };
    for (const auto& sequence : sequences) {
        KeyTranslator translator;
        for (const Step& s : sequence) EXPECT_EQ(translator.translate(s.event), s.pc) << describe(s.event);
    }
}

// Soft keyboards send some keys with an empty code: their name says which key they are.
TEST(KeyTranslation, KeysWithoutACodeGoByTheirName) {
    const BrowserKey named[] = {
        keyDown("Enter", "Enter"),         keyDown("Backspace", "Backspace"),
        keyDown("Escape", "Escape"),       keyDown("Tab", "Tab"),
        keyDown("Delete", "Delete"),       keyDown("Insert", "Insert"),
        keyDown("Home", "Home"),           keyDown("End", "End"),
        keyDown("ArrowLeft", "ArrowLeft"), keyDown("ArrowRight", "ArrowRight"),
        keyDown("ArrowUp", "ArrowUp"),     keyDown("F3", "F3"),
        keyDown("Pause", "Pause"),         keyDown("Enter", "Enter", ctrl),
        keyDown("Pause", "Pause", ctrl),
    };
    for (const BrowserKey& withCode : named) {
        BrowserKey withoutCode = withCode;
        withoutCode.code.clear();
        EXPECT_EQ(translated(withoutCode), translated(withCode)) << describe(withCode);
    }
    KeyTranslator translator;
    translator.translate(keyDown("", "Pause"));
    EXPECT_EQ(translator.translate(BrowserKey{"", "Pause", false, false, false, true}),
              (PcKey{{.makeCode = 0x45, .released = true, .ctrl = true}, std::nullopt}));
}

TEST(KeyTranslation, BreakKeys) {
    struct Case {
        BrowserKey event;
        bool breaks;
    };
    const Case cases[] = {
        {keyDown("Pause", "Pause", ctrl), true},
        {keyDown("KeyC", "c", ctrl), true},
        {keyDown("ScrollLock", "ScrollLock", ctrl), true},
        {keyDown("", "Pause", ctrl), true},
        {keyDown("Pause", "Pause"), false},
        {keyDown("ScrollLock", "ScrollLock"), false},
        {keyDown("Pause", "Pause", ctrl, alt), false},
        {keyDown("KeyC", "c"), false},
    };
    for (const Case& c : cases) {
        const auto key = translated(c.event);
        ASSERT_TRUE(key.has_value()) << describe(c.event);
        EXPECT_EQ(isBreakKey(*key), c.breaks) << describe(c.event);
    }
    KeyTranslator translator;
    translator.translate(keyDown("Pause", "Pause", ctrl));
    EXPECT_FALSE(isBreakKey(*translator.translate(keyUp("Pause"))));  // a release breaks nothing
}
