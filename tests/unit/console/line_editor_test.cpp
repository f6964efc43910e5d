/*
 * Drives the line editor with prepared input on a simulated PC and checks the entry, the screen
 * rows, the beeps and the printer. Editor ties the parts together: it owns the simulator and the
 * console, and is itself the run hooks that editLine receives. A test queues its input first,
 * because run() starts the console, writes the prompt and then edits until Enter, Break or an
 * error ends the entry. The same objects are inspected afterwards for what the entry left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/line_editor.h"
#include "console/prompted_input.h"
#include "foundation/errors.h"
#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

namespace {

// Keys as the BIOS of an enhanced keyboard delivers them.
namespace keys {
// The first byte is the character, the second the scan code. The keys with 0xE0 count as extended
// keys only while extended services are on; those with 0, further down, do so without them.
constexpr BiosKey left{0xE0, 0x4B}, right{0xE0, 0x4D}, up{0xE0, 0x48}, down{0xE0, 0x50};
constexpr BiosKey home{0xE0, 0x47}, end{0xE0, 0x4F}, ins{0xE0, 0x52}, del{0xE0, 0x53}, pgUp{0xE0, 0x49};
constexpr BiosKey ctrlLeft{0, 0x73}, ctrlRight{0, 0x74}, f1{0, 0x3B}, f10{0, 0x44}, f12{0, 0x86};
}  // namespace keys

// A type of its own, so that EXPECT_THROW can tell a Break from a RaisedError.
struct BreakEnded {};

// The editor on a started console, with a check point that only pumps the keyboard.
struct SimHolder {
    // Held in a base class because bases are built before members and in the order listed:
    // RunHooks takes sim.attention() in its constructor, so sim must exist by then.
    SimPlatform sim;
};

struct Editor : SimHolder, RunHooks {
    Console console{sim.platform()};
    LineEditor editor;

    // The display and cursor are set here, before run() calls consoleStart, so the console starts
    // on the layout and position the test asked for.
    explicit Editor(uint8_t columns = 80, uint8_t row = 3, uint8_t column = 1) : RunHooks(sim.attention()) {
        sim.setDisplay(AdapterClass::vga, columns == 40 ? 1 : 3, 25, columns);
        sim.setCursor(row, column);
    }
    // The attention is cleared before the keyboard is pumped; in the other order, anything raised
    // while pumping would be lost.
    void takeCheckpoint() override {
        sim.attention().clear();
        sim.pumpInput();
    }
    // Leaves the editor by exception, so control never returns to the entry after a Break.
    void endOnBreak() override { throw BreakEnded{}; }

    void press(BiosKey k) { sim.key(k.character, k.scanCode); }
    Editor& type(std::string_view text) {
        sim.type(text);
        return *this;
    }
    std::string run(std::string_view prompt = "") {
        console.consoleStart();
        console.setColour(7, 0);
        console.putText(prompt);
        editLine(editor, console, sim.platform(), *this);
        return entry();
    }
    // Only the first length bytes of the buffer belong to the entry. The length is passed
    // explicitly, so a zero byte would not cut the text short.
    std::string entry() const {
        return std::string(reinterpret_cast<const char*>(editor.buffer.data()), editor.length);
    }
};

}  // namespace

TEST(LineEditor, TypingInOverwriteAndInsertMode) {
    Editor over;
    over.type("12");
    over.press(keys::left);
    over.type("3\r");
    EXPECT_EQ(over.run(), "13");

    Editor insert;
    insert.type("12");
    insert.press(keys::left);
    insert.press(keys::ins);
    insert.type("3\r");
    EXPECT_EQ(insert.run(), "132");
    EXPECT_EQ(insert.sim.rowText(3), "132");
}

// Each case is typed into a fresh editor in overwrite mode. In the first one the cursor goes from
// offset 8 to 6 and then to 3, the starts of "ef" and "cd", so X replaces the c.
TEST(LineEditor, CursorMovesAndDeletes) {
    struct Case {
        std::vector<std::variant<std::string, BiosKey>> steps;
        std::string entry;
        int beeps = 0;
    };
    using S = std::string;
    const Case cases[] = {
        {{S("ab cd ef"), keys::ctrlLeft, keys::ctrlLeft, S("X")}, "ab Xd ef"},
        {{S("ab  cd"), keys::home, keys::ctrlRight, S("X")}, "ab  Xd"},
        {{S("a.,b"), keys::home, keys::ctrlRight, S("X")}, "a.,X"},
        {{S("123"), keys::home, S("9"), keys::end, S("4")}, "9234"},
        {{S("123"), keys::home, S("\b")}, "23"},  // Backspace at 0 takes the first character
        {{S("123"), S("\b\b")}, "1"},
        {{S("123"), keys::home, keys::left, keys::end, keys::del}, "123"},  // silent at the edges
        {{S("123"), keys::home, keys::del}, "23"},
        {{S("12345"), keys::left, keys::left, S("\x05")}, "123"},  // Ctrl+E erases to the end
        {{S("12345"), S("\x1b"), S("7")}, "7"},                    // Esc erases the whole entry
        {{S("12"), keys::right, S("3")}, "12 3"},                  // Right at the end adds a blank
        {{S("12"), keys::home, keys::right, S("x")}, "1x"},
        {{S("\t1")}, "        1"},  // Tab stops count from the entry's start
        {{S("abc\t1")}, "abc     1"},
        {{S("abcdefghij"), keys::home, S("\t")}, "        ij"},  // Tab overwrites in overwrite mode
        {{S("ab"), keys::home, keys::ins, S("\t")}, "        ab"},
        {{S("1"), keys::up, keys::down, keys::pgUp, S("\x07\x0c")}, "1", 5},
        {{S("1"), keys::f1, keys::f10, keys::f12}, "1", 0},
        {{S("1\x01\x1a")}, "1\x01\x1a"},  // Ctrl+A and Ctrl+Z are characters
        {{S("12\n3")}, "123"},            // Ctrl+J does nothing
    };
    for (const Case& c : cases) {
        Editor e;
        std::string label;
        for (const auto& step : c.steps) {
            if (const auto* text = std::get_if<std::string>(&step)) {
                e.type(*text);
                label += *text;
            } else {
                e.press(std::get<BiosKey>(step));
                label += "<key>";
            }
        }
        e.type("\r");
        EXPECT_EQ(e.run(), c.entry) << label;
        EXPECT_EQ(e.sim.beeps(), c.beeps) << label;
        // rowText drops trailing blanks, so the expected text is trimmed too. For an entry of
        // blanks alone, find_last_not_of gives npos, and npos + 1 is 0: an empty row.
        EXPECT_EQ(e.sim.rowText(3), c.entry.substr(0, c.entry.find_last_not_of(' ') + 1)) << label;
    }
}

TEST(LineEditor, InsertModeEndsOnlyWithTheFirstElevenActions) {
    struct Case {
        std::variant<std::string, BiosKey> action;
        bool insertAfter;
    };
    using S = std::string;
    const Case cases[] = {
        {keys::home, false},     {keys::end, false},       {keys::left, false}, {keys::right, false},
        {keys::ctrlLeft, false}, {keys::ctrlRight, false}, {S("\x1b"), false},  {S("\x05"), false},
        {S("x"), true},          {S("\b"), true},          {keys::del, true},   {S("\t"), true},
    };
    for (const Case& c : cases) {
        Editor e;
        e.type("abc");
        e.press(keys::ins);
        if (const auto* text = std::get_if<std::string>(&c.action))
            e.type(*text);
        else
            e.press(std::get<BiosKey>(c.action));
        // Enter's code is itself listed as ending insert mode, yet the bit must survive it: after
        // "x" it is still expected to be set.
        e.type("\r");
        e.run();
        // The insert-state bit is left as it was at the entry's last step.
        EXPECT_EQ(e.sim.insertState(), c.insertAfter);
    }
}

TEST(LineEditor, CursorShapesFollowTheMode) {
    Editor e;
    e.type("1");
    e.press(keys::ins);
    e.type("2\r");
    e.run();
    // Stops the test here if too few shapes were recorded, since the index and back() below need a
    // filled list.
    ASSERT_GE(e.sim.shapesShownWhileWaiting.size(), 3u);
    EXPECT_EQ(e.sim.shapesShownWhileWaiting[0], (CursorShape{7, 7}));
    EXPECT_EQ(e.sim.shapesShownWhileWaiting.back(), (CursorShape{4, 7}));
    EXPECT_TRUE(e.sim.cursorShape().hidden());  // hidden again once the entry is done
}

// The 8 is refused with the only beep, as the entry already holds 255 characters. After Home the
// two 9s replace existing ones, which leaves 253 sevens and an unchanged length.
TEST(LineEditor, The255Limit) {
    Editor full;
    full.sim.typeAhead(std::string(255, '7'));
    full.type("8");
    full.press(keys::home);
    full.type("99\r");  // overwriting inside a full entry never beeps
    EXPECT_EQ(full.run(), "99" + std::string(253, '7'));
    EXPECT_EQ(full.sim.beeps(), 1);
}

TEST(LineEditor, ABatchIsRefusedAsAWhole) {
    Editor e;
    e.sim.typeAhead(std::string(250, '1'));
    e.sim.typeAhead("\x12");        // Ctrl+R: insert mode
    e.sim.typeAhead("abcdefghij");  // one batch of 10: too many for the 5 places left
    e.sim.typeAhead("\r");
    // Not even the five characters that would fit are taken, and the batch costs one beep, not one
    // for each character.
    EXPECT_EQ(e.run(), std::string(250, '1'));
    EXPECT_EQ(e.sim.beeps(), 1);
}

// Both keys would have to add blanks at the end of the entry, and with 255 characters there is no
// place left: one beep each.
TEST(LineEditor, RightAndTabAtTheLimitBeep) {
    Editor e;
    e.sim.typeAhead(std::string(255, '1'));
    e.press(keys::right);
    e.type("\t\r");
    EXPECT_EQ(e.run(), std::string(255, '1'));
    EXPECT_EQ(e.sim.beeps(), 2);
}

TEST(LineEditor, EntryWrapsOverRowsAndScrollsTheViewport) {
    Editor e(80, 23, 1);
    const std::string long1(100, 'a');
    e.type(long1);
    // The prompt takes 9 columns, so offset 100 is on the second row. Thirty steps left lead to
    // offset 70, which is column 80 of the first row.
    for (int i = 0; i < 30; ++i) e.press(keys::left);  // back across the row boundary
    e.type("B");
    e.type(std::string(80, 'c'));  // grows past viewBottom: the viewport scrolls
    e.type("\r");
    const std::string entry = e.run("Dec...:  ");
    std::string expected = long1;
    // The count of 81 runs past the end, where replace stops: 30 characters go and 81 come, giving
    // 70 + 81 = 151.
    expected.replace(70, 81, "B" + std::string(80, 'c'));
    EXPECT_EQ(entry, expected);
    const std::string onScreen = "Dec...:  " + expected;
    EXPECT_EQ(e.sim.rowText(22), onScreen.substr(0, 80));
    EXPECT_EQ(e.sim.rowText(23), onScreen.substr(80, 80));
    // Prompt and entry fill exactly 160 columns, so substr(160) is empty: the row scrolled in
    // below the text stays blank.
    EXPECT_EQ(e.sim.rowText(24), onScreen.substr(160));
    EXPECT_EQ(e.sim.rowText(25), "");
}

// Unlike plain console output, which waits in column 81, the editor goes on to the next row as
// soon as column 80 is filled: 9 columns of prompt and 71 characters.
TEST(LineEditor, LastColumnMovesTheCursorToTheNextRowAtOnce) {
    Editor e(80, 3, 1);
    e.type(std::string(71, '5'));  // with the prompt, the last one lands in column 80
    e.type("\r");
    e.run("Dec...:  ");
    EXPECT_EQ(e.console.state.position.cursorRow, 4);
    EXPECT_EQ(e.console.state.position.cursorColumn, 1);
    e.console.newLine();                               // what the prompt writes next
    EXPECT_EQ(e.console.state.position.cursorRow, 5);  // row 4 stays empty
    EXPECT_EQ(e.sim.rowText(4), "");
}

TEST(LineEditor, FortyColumns) {
    Editor e(40, 3, 1);
    e.type(std::string(40, 'x'));
    e.press(keys::home);
    e.type("y\r");
    EXPECT_EQ(e.run("Dec...:  "), "y" + std::string(39, 'x'));
    // The prompt leaves 31 of the 40 columns, so the first row ends after y and 30 characters, and
    // the other 9 wrap.
    EXPECT_EQ(e.sim.rowText(3), "Dec...:  y" + std::string(30, 'x'));
    EXPECT_EQ(e.sim.rowText(4), std::string(9, 'x'));
}

TEST(LineEditor, CtrlTShowsAndClearsTheLabels) {
    for (uint8_t columns : {80, 40}) {
        Editor e(columns);
        e.type("12\x14");
        e.type("\r");
        EXPECT_EQ(e.run(), "12");
        const std::string labels = columns == 80
                                       ? "1       2       3       4       5       6       7       8       9       10"
                                       : "1       2       3       4       5";
        EXPECT_EQ(e.sim.rowText(25), labels);
        EXPECT_EQ(e.sim.rowText(3), "12");
        // A new LineEditor on the same console: the labels must still be known as shown, so that
        // Ctrl+T now clears them. That state therefore has to outlive a single entry.
        LineEditor second;
        e.type("\x14\r");
        editLine(second, e.console, e.sim.platform(), e);
        EXPECT_EQ(e.sim.rowText(25), "");
    }
}

TEST(LineEditor, ExtendedServicesDependOnTheModelByte) {
    EXPECT_EQ(translateBiosKey({0xE0, 0x4B}, true).editCode, 0x1D);
    EXPECT_EQ(translateBiosKey({0xE0, 0x4B}, false).editCode, 0);  // a character 0E0h (alpha)
    EXPECT_EQ(translateBiosKey({0xF0, 0x47}, true).editCode, 0x0B);
    EXPECT_EQ(translateBiosKey({0xE0, 0x00}, true).editCode, 0);
    EXPECT_EQ(translateBiosKey({0, 0}, true).editCode, editCode::breakKey);
    EXPECT_EQ(translateBiosKey({0, 0x49}, true).editCode, editCode::otherExtended);
    EXPECT_EQ(translateBiosKey({0x1B, 1}, true).editCode, 0x15);
    Editor e;
    // With this model byte the pair that otherwise means Left is stored as the character 0xE0,
    // matching the direct call with false above.
    e.sim.model = 0xFF;
    e.sim.key(0xE0, 0x4B);
    e.type("\r");
    EXPECT_EQ(e.run(), "\xE0");
}

// Glyphs typed as text arrive with scan code 0: ☺ (01h) is stored, while ♥ (03h), ♪ (0Dh),
// ← (1Bh) and ◘ (08h) would act as Break, Enter, Esc and Backspace, so they beep instead.
TEST(LineEditor, TypedGlyphsNeverActAsControls) {
    Editor e;
    for (const uint8_t glyph : {0x01, 0x03, 0x0D, 0x1B, 0x08, 0x13, 0xE0, 0xF0}) e.sim.key(glyph, 0);
    e.type("7\r");
    EXPECT_EQ(e.run(),
              "\x01\x13\xE0\xF0"
              "7");  // α and ≡ are characters, not extended-key prefixes
    // One beep each for 03h, 0Dh, 1Bh and 08h; the other four glyphs are stored.
    EXPECT_EQ(e.sim.beeps(), 4);
    EXPECT_EQ(translateBiosKey({0x03, 0x2E}, true).editCode, editCode::breakKey);  // Ctrl+C itself still breaks
}

TEST(LineEditor, BreakKeysEndTheEntry) {
    Editor e;
    e.type("12\x03");
    EXPECT_THROW(e.run(), BreakEnded);
    // The entry must already be marked finished when the exception leaves editLine.
    EXPECT_TRUE(e.editor.finished);
}

TEST(LineEditor, RedirectedInput) {
    struct Case {
        std::string input;
        std::string entry;  // empty with error 62
        int error;
    };
    const Case cases[] = {
        {"12\r\n", "12", 0},
        {"\n12\r", "12", 0},  // the LF of the line before is ignored
        {"1\t2\r", "1       2", 0},
        {"12\x1b"
         "34\r",
         "34", 0},
        {"123\b\r", "12", 0},
        {"1\x1a"
         "2\r",
         "1\x1a"
         "2",
         0},
        {"12", "", 62},        // the end of input even after a line without CR
        {"12\n34\n", "", 62},  // LF alone never finishes an entry
    };
    for (const Case& c : cases) {
        Editor e;
        e.sim.inputIsConsole = false;
        e.sim.input = c.input;
        // Stays 0 when nothing is thrown, so one comparison covers both the cases that succeed and
        // those that must raise 62.
        int raised = 0;
        try {
            e.run();
        } catch (const RaisedError& r) {
            raised = r.number;
        }
        EXPECT_EQ(raised, c.error) << c.input;
        if (c.error == 0) {
            EXPECT_EQ(e.entry(), c.entry) << c.input;
        }
    }
    Editor broken;
    broken.sim.inputIsConsole = false;
    broken.sim.input = "1\x03";
    EXPECT_THROW(broken.run(), BreakEnded);

    Editor failing;
    failing.sim.inputIsConsole = false;
    failing.sim.input = "123";
    failing.sim.inputFailAt = 1;
    failing.sim.inputFailure = DeviceCondition::driveNotReady;
    try {
        failing.run();
        // Without this, a run that returned normally would pass unnoticed, since the number is
        // checked only in the handler.
        ADD_FAILURE() << "no error";
    } catch (const RaisedError& r) {
        EXPECT_EQ(r.number, 71);
    }
}

// Home puts the cursor at the start before Enter, yet the whole entry must be printed. The exact
// match also shows that keys are not echoed to the printer as they are typed, and that no line end
// follows.
TEST(LineEditor, EnterWritesTheEntryToThePrinter) {
    Editor e;
    e.type("42");
    e.press(keys::home);
    e.type("\r");
    e.console.state.routing.printerEcho = true;
    e.run();
    EXPECT_EQ(e.sim.printer.bytes, "42");
    EXPECT_EQ(e.sim.rowText(3), "42");
}
