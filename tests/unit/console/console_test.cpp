#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "foundation/errors.h"
#include "platform/sim/sim_platform.h"
#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

namespace {

// A console on a fresh simulated PC, started as run control starts it.
struct Display {
    SimPlatform sim;
    Console console{sim.platform()};

    explicit Display(uint8_t rows = 25, uint8_t columns = 80, uint8_t cursorRow = 1, uint8_t cursorColumn = 1) {
        sim.setDisplay(AdapterClass::vga, columns == 40 ? 1 : 3, rows, columns);
        sim.setCursor(cursorRow, cursorColumn);
    }
    Console& start() {
        console.consoleStart();
        return console;
    }
    std::string row(uint8_t r) const { return sim.rowText(r); }
};

}  // namespace

TEST(TextOutput, BannerTakesOneRowOf80AndWrapsOn40) {
    Display wide;
    wide.start().setColour(14, 0);
    wide.console.printLine(Text(banner));
    EXPECT_EQ(wide.row(1), banner);
    EXPECT_EQ(wide.console.state.position.cursorRow, 2);

    Display narrow(25, 40);
    narrow.start().setColour(14, 0);
    narrow.console.printLine(Text(banner));
    EXPECT_EQ(narrow.row(1), "Quorvantile's Velmorique v1.0");  // 40 columns, trailing blanks cut
    EXPECT_EQ(narrow.sim.cell(2, 1).character, ' ');
    EXPECT_EQ(narrow.row(2), banner.substr(40));
    EXPECT_EQ(narrow.console.state.position.cursorRow, 3);  // the line end follows the 30th character
    EXPECT_EQ(narrow.console.state.position.cursorColumn, 1);
}

TEST(TextOutput, FitRule) {
    struct Case {
        uint8_t column;
        std::size_t length;
        uint8_t startRow;  // where the text begins
    };
    const Case cases[] = {
        {1, 80, 1},   // exactly screenColumns at column 1: one row
        {70, 11, 1},  // a room of 11 holds 11
        {70, 20, 2},  // but not 20
        {70, 0, 1},   // an empty text always fits
        {1, 256, 1},  // 256 at column 1: no new row first
        {2, 256, 2},  // 256 elsewhere: always a new row
    };
    for (const Case& c : cases) {
        Display s(25, 80, 1, c.column);
        s.start();
        const std::string text(c.length, 'x');
        s.console.printLine(Text(text));
        const uint8_t startColumn = c.startRow == 1 ? c.column : 1;
        if (c.length > 0) {
            EXPECT_EQ(s.sim.cell(c.startRow, startColumn).character, 'x') << int(c.column) << "/" << c.length;
        }
        if (c.startRow == 2) {
            EXPECT_EQ(s.row(1), "") << int(c.column) << "/" << c.length;
        }
    }
    Display exact;
    exact.start().printLine(Text(std::string(80, 'a')));
    exact.console.printLine(Text("b"));
    EXPECT_EQ(exact.row(2), "b");  // no empty row between
}

TEST(TextOutput, FitRuleOnRedirectedOutputCountsFileColumns) {
    Display s;
    s.sim.outputIsConsole = false;
    Console& c = s.start();
    c.putText("1234567890");                  // fileColumn 11
    c.printLine(Text(std::string(71, 'x')));  // room 70: a line end first
    EXPECT_EQ(s.sim.output.bytes, "1234567890\r\n" + std::string(71, 'x') + "\r\n");
    EXPECT_EQ(c.state.position.fileColumn, 1);
    c.putText("\t");
    EXPECT_EQ(c.state.position.fileColumn, 9);
    c.putText("ab\ncd\x07");
    EXPECT_EQ(s.sim.output.bytes.substr(s.sim.output.bytes.size() - 8), "\tab\r\ncd\x07");
    EXPECT_EQ(c.state.position.fileColumn, 4);
    EXPECT_EQ(s.row(1), "");
    EXPECT_TRUE(c.state.display.screenPrepared == false);  // only setColour prepares a redirected program's screen
}

TEST(TextOutput, FileColumnWrapsPast255AndMakesEvenAnEmptyTextStartARow) {
    Display s;
    s.sim.outputIsConsole = false;
    Console& c = s.start();
    c.putText(std::string(100, 'x'));  // fileColumn 101: beyond screenColumns + 1
    c.printLine(Text());
    EXPECT_EQ(s.sim.output.bytes, std::string(100, 'x') + "\r\n\r\n");
    c.putText(std::string(255, 'y'));  // fileColumn wraps to 0
    EXPECT_EQ(c.state.position.fileColumn, 0);
}

TEST(TextOutput, FirstSetColourOnTheLastRowScrollsAndLastRowStaysUnwritten) {
    Display s(25, 80, 25, 1);
    s.sim.writeCells(1, 1, reinterpret_cast<const uint8_t*>("top"), 3, 0x07);
    s.sim.writeCells(24, 1, reinterpret_cast<const uint8_t*>("old"), 3, 0x07);
    Console& c = s.start();
    c.setColour(14, 0);
    EXPECT_EQ(c.state.position.cursorRow, 24);
    EXPECT_EQ(s.row(23), "old");
    EXPECT_EQ(s.sim.cell(24, 1).attribute, 0x07);  // the blank row takes the attribute in force then
    c.printLine(Text(banner));
    EXPECT_EQ(s.row(23), banner);  // written on viewBottom, then scrolled by its line end
    EXPECT_EQ(s.row(22), "old");
    EXPECT_EQ(colours(s.sim, 24), std::string(80, 'Y'));  // the new row carries yellow on black
    EXPECT_EQ(s.row(25), "");
    for (int i = 0; i < 30; ++i) c.printLine(Text("x"));
    EXPECT_EQ(s.row(25), "");
}

TEST(TextOutput, ControlCharacters) {
    Display s;
    Console& c = s.start();
    c.setColour(7, 0);
    c.putText("ab\x07");
    EXPECT_EQ(s.sim.beeps(), 1);
    EXPECT_EQ(c.state.position.cursorColumn, 3);
    c.putText("\tc");  // blanks to column 9
    EXPECT_EQ(s.row(1), "ab      c");
    c.putText("\rd\ne");
    EXPECT_EQ(s.row(2), "d");
    EXPECT_EQ(s.row(3), "e");
    c.putText(
        "\x0b"
        "V");  // VT: row viewTop, column 1
    EXPECT_EQ(s.row(1), "Vb      c");
    c.putText(
        "\x1f\x1f\x1c\x1c"
        "R");  // down twice, right twice
    EXPECT_EQ(s.row(3), "e  R");
    c.putText(
        "\x1e\x1d\x1d"
        "U");  // up, left twice
    EXPECT_EQ(s.row(2), "d U");
    c.putText(
        "\x0b\x1e\x1d"
        "Z");  // up and left at the top do nothing
    EXPECT_EQ(s.row(1), "Zb      c");
    c.putText("\x0c");  // FF clears the viewport and homes the cursor
    EXPECT_EQ(topRows(s.sim, 3), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(c.state.position.cursorRow, 1);
    EXPECT_EQ(c.state.position.cursorColumn, 1);
}

TEST(TextOutput, CursorMovesAtTheEdges) {
    Display s;
    Console& c = s.start();
    c.putText(std::string(80, 'x'));  // pending wrap
    EXPECT_EQ(c.state.position.cursorColumn, 81);
    c.putText("\x1c");  // right from the pending wrap: next row, column 1
    EXPECT_EQ(c.state.position.cursorRow, 2);
    EXPECT_EQ(c.state.position.cursorColumn, 1);
    c.putText("\x1d");  // left from column 1: last column of the row above
    EXPECT_EQ(c.state.position.cursorRow, 1);
    EXPECT_EQ(c.state.position.cursorColumn, 80);
    c.putText("\x0b");
    for (int i = 0; i < 30; ++i) c.putText("\x1f");  // down stops at viewBottom
    EXPECT_EQ(c.state.position.cursorRow, 24);
    c.putText(std::string(78, 'a') + "\t");  // TAB stops in the pending-wrap state
    EXPECT_EQ(c.state.position.cursorColumn, 81);
    EXPECT_EQ(c.state.position.cursorRow, 24);
}

TEST(TextOutput, TabEndsOnANarrowScreen) {
    Display s(25, 5);
    s.sim.setDisplay(AdapterClass::none, 3, 25, 5);
    Console& c = s.start();
    c.putText("\t");
    EXPECT_EQ(c.state.position.cursorColumn, 6);  // the pending-wrap state, not an endless row of blanks
}

TEST(TextOutput, GlyphBytesAreShown) {
    Display s;
    Console& c = s.start();
    std::string glyphs;
    for (int b : {0, 1, 2, 3, 4, 5, 6, 8, 14, 15, 16, 20, 27, 127, 128, 155, 200, 255})
        glyphs.push_back(static_cast<char>(b));
    c.putText(glyphs);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        EXPECT_EQ(s.sim.cell(1, static_cast<uint8_t>(i + 1)).character, static_cast<uint8_t>(glyphs[i])) << i;
}

TEST(TextOutput, SetColourAttributesAndErrors) {
    Display s;
    Console& c = s.start();
    c.setColour(14, 0);
    c.putText("Y");
    c.setColour(7, 0);
    EXPECT_EQ(s.sim.cell(1, 1).attribute, 0x0E);  // cells keep their colours
    EXPECT_EQ(c.state.colours.attribute, 0x07);
    c.setColour(16 + 4, 1);
    EXPECT_EQ(c.state.colours.attribute, 0x80 | 0x14);  // blinking red on blue
    c.setColour({std::nullopt, 9});                     // background 9: bit 3 never reaches the attribute
    EXPECT_EQ(c.state.colours.attribute, 0x80 | 0x14);
    EXPECT_EQ(c.state.colours.background, 9);
    c.setColour({std::nullopt, std::nullopt, 3});
    EXPECT_EQ(c.state.colours.border, 3);
    const ConsoleState before = c.state;
    for (auto bad :
         {std::initializer_list<std::optional<int>>{32, 0}, {7, 16}, {256}, {std::nullopt}, {7, 0, 16}, {7, 0, 0, 1}}) {
        EXPECT_EQ(raisedBy([&] { c.setColour(bad); }), 5);
        EXPECT_EQ(c.state.colours.attribute, before.colours.attribute);
        EXPECT_EQ(c.state.colours.foreground, before.colours.foreground);
        EXPECT_EQ(c.state.colours.border, before.colours.border);
    }
}

TEST(TextOutput, DisplayClassRules) {
    {  // monochrome on an EGA: background 0 unless reverse video
        Display s;
        s.sim.setDisplay(AdapterClass::ega, 7, 25, 80, true, true);
        Console& c = s.start();
        c.setColour(7, 1);
        EXPECT_EQ(c.state.colours.background, 0);
        c.setColour(0, 7);
        EXPECT_EQ(c.state.colours.attribute, 0x70);
        EXPECT_TRUE(s.sim.paletteLoaded());
    }
    {  // the older classes set the border at every setColour, plus 16 for a bright background
        Display s;
        s.sim.setDisplay(AdapterClass::cga, 3, 25, 80);
        Console& c = s.start();
        c.setColour({7, 9, 2});
        EXPECT_EQ(s.sim.border(), 18);
        EXPECT_FALSE(s.sim.paletteLoaded());
    }
    {  // on a VGA the border value is accepted and changes nothing
        Display s;
        Console& c = s.start();
        c.setColour({7, 0, 5});
        EXPECT_EQ(s.sim.border(), 0);
    }
}

TEST(TextOutput, LayoutsAdoptedOrSwitched) {
    struct Case {
        AdapterClass adapter;
        uint8_t mode, rows, columns;
        bool text;
        bool switched;
        uint8_t chosenColumns;
    };
    const Case cases[] = {
        {AdapterClass::vga, 3, 25, 80, true, false, 80},    {AdapterClass::vga, 1, 25, 40, true, false, 40},
        {AdapterClass::ega, 3, 43, 80, true, false, 80},    {AdapterClass::vga, 3, 50, 80, true, false, 80},
        {AdapterClass::ega, 3, 50, 80, true, true, 80},     {AdapterClass::cga, 3, 43, 80, true, true, 80},
        {AdapterClass::vga, 0x12, 30, 80, false, true, 80}, {AdapterClass::vga, 0x0D, 25, 40, false, true, 40},
    };
    for (const Case& c : cases) {
        SimPlatform sim;
        sim.setDisplay(c.adapter, c.mode, c.rows, c.columns, c.text);
        sim.setCursor(10, 10);
        Console console(sim.platform());
        console.consoleStart();
        console.setColour(7, 0);  // the cursor found is taken when the screen is first used
        EXPECT_EQ(console.state.display.layoutChangePending, c.switched) << int(c.mode) << " " << int(c.rows);
        EXPECT_EQ(console.state.screen.screenColumns, c.chosenColumns);
        EXPECT_EQ(console.state.screen.screenRows, c.switched ? 25 : c.rows);
        EXPECT_EQ(console.state.position.cursorRow, c.switched ? 1 : 10);
    }
}

TEST(TextOutput, LayoutSwitchFromGraphicsIsUndoneAtTheEnd) {
    SimPlatform sim;
    sim.setDisplay(AdapterClass::vga, 0x12, 30, 80, false);
    sim.setCursorShapeAtStart(CursorShape{0x20, 0});  // hidden at start
    Console c(sim.platform());
    c.consoleStart();
    c.setColour(14, 0);
    EXPECT_EQ(sim.mode(), 3);
    EXPECT_EQ(sim.rows(), 25);
    c.printLine(Text("x"));
    c.consoleFinish();
    EXPECT_EQ(sim.mode(), 0x12);
    EXPECT_EQ(sim.cursorRow(), 1);
    EXPECT_EQ(sim.cursorShape(), (CursorShape{7, 7}));  // a hidden start shape becomes the underline
}

TEST(TextOutput, FinishShowsTheStartShapeAndTakesTheLabelsAway) {
    SimPlatform sim;
    sim.setCursorShapeAtStart(CursorShape{6, 7});
    Console c(sim.platform());
    c.consoleStart();
    c.setColour(7, 0);
    c.state.screen.keyLabelsShown = true;
    c.showKeyLabels();
    EXPECT_EQ(sim.rowText(25).substr(0, 10), "1       2 ");
    c.putText("ab");
    c.consoleFinish();
    EXPECT_EQ(sim.rowText(25), "");
    EXPECT_EQ(sim.cursorShape(), (CursorShape{6, 7}));
    EXPECT_EQ(sim.cursorColumn(), 3);
}

TEST(TextOutput, KeyLabelLine) {
    for (uint8_t columns : {80, 40}) {
        Display s(25, columns);
        Console& c = s.start();
        c.setColour(7, 0);
        c.putText("ab");
        c.state.screen.keyLabelsShown = true;
        c.showKeyLabels();
        std::string expected;
        for (int k = 1; k <= columns / 8; ++k) {
            std::string field = std::to_string(k);
            expected += field + std::string(8 - field.size(), ' ');
        }
        expected.erase(expected.find_last_not_of(' ') + 1);
        EXPECT_EQ(s.row(25), expected);
        EXPECT_EQ(s.sim.cursorColumn(), 3);  // the cursor is put back
        for (int i = 0; i < 30; ++i) c.printLine(Text("line"));
        EXPECT_EQ(s.row(25), expected);  // scrolling leaves it in place
        c.putText("\x0c");               // FF redraws it
        EXPECT_EQ(s.row(25), expected);
    }
}

TEST(TextOutput, PrinterEcho) {
    Display s;
    Console& c = s.start();
    c.setColour(7, 0);
    c.state.routing.printerEcho = true;
    c.printLine(Text("a\tb"));
    EXPECT_EQ(s.sim.printer.bytes, "a\t       b\r\n");
    EXPECT_EQ(s.row(1), "a       b");

    s.sim.printer.failAt = s.sim.printer.bytes.size();
    s.sim.printer.failure = DeviceCondition::outOfPaper;
    EXPECT_EQ(raisedBy([&] { c.putChar('z'); }), 27);
    EXPECT_EQ(s.row(2), "");  // the byte does not reach the screen
    EXPECT_TRUE(c.state.routing.printerEcho);
}

TEST(TextOutput, PutScreenCharNeverEchoesOrRedirects) {
    Display s;
    s.sim.outputIsConsole = false;
    Console& c = s.start();
    c.state.routing.printerEcho = true;
    c.putScreenChar('q');
    EXPECT_EQ(s.row(1), "q");
    EXPECT_EQ(s.sim.printer.bytes, "");
    EXPECT_EQ(s.sim.output.bytes, "");
}

TEST(TextOutput, WidestTerminalKeepsThePendingWrapInRange) {
    SimPlatform sim;
    sim.setDisplay(AdapterClass::none, 3, 9, 255);
    Console c(sim.platform());
    c.consoleStart();
    EXPECT_EQ(c.state.screen.screenColumns, 254);
    c.putText(std::string(254, 'x'));
    EXPECT_EQ(c.state.position.cursorColumn, 255);  // pending wrap, not a wrapped-around 0
    c.putText("y");
    EXPECT_EQ(sim.rowText(2), "y");
    c.adoptScreenSize({9, 255}, 0);
    EXPECT_EQ(c.state.screen.screenColumns, 254);
}

TEST(TextOutput, ASmallerScreenMovesTheCursorUpByTheRowsItsDisplayCut) {
    struct Case {
        uint8_t cursorRow;
        uint8_t rowsCut;
        uint8_t rowAfter;
    };
    const Case cases[] = {
        {22, 13, 9},  // the display kept the cursor's row on its new last row but one
        {22, 0, 9},   // a display that kept its top rows: the cursor on the view's last row
        {5, 0, 5},    // inside the smaller view already
        {3, 7, 1},    // more rows cut than stood above the cursor
    };
    for (const Case& c : cases) {
        SimPlatform sim;
        sim.setDisplay(AdapterClass::none, 3, 24, 80);
        sim.setCursor(c.cursorRow, 1);
        Console console(sim.platform());
        console.consoleStart();
        console.putText("Dec...:  12");
        ASSERT_EQ(console.state.position.cursorRow, c.cursorRow);
        console.adoptScreenSize({10, 80}, c.rowsCut);
        EXPECT_EQ(console.state.position.cursorRow, c.rowAfter) << int(c.cursorRow) << " " << int(c.rowsCut);
        EXPECT_EQ(console.state.position.cursorColumn, 12);
        EXPECT_EQ(console.state.screen.viewBottom, 9);
    }
}

TEST(TextOutput, AFailedWriteRaisesTheErrorOfItsConditionWhereItFailed) {
    for (const DeviceCondition condition : {DeviceCondition::writeProtected, DeviceCondition::other}) {
        Display s;
        s.sim.outputIsConsole = false;
        s.sim.output.failAt = 3;
        s.sim.output.failure = condition;
        Console& console = s.start();
        EXPECT_EQ(raisedBy([&] { console.printLine(Text("12345")); }), deviceError(condition));
        EXPECT_EQ(s.sim.output.bytes, "123");
    }
}
