#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/page_text.h"
#include "platform/web/run_request.h"
#include "platform/web/web_platform.h"
#include "platform/web/web_screen.h"
#include "program/program.h"
#include "scripted_page.h"
#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

namespace {

// The page of one browser tab: its screen outlives the runs made on it.
struct Tab {
    ScriptedPage page;
    WebScreen screen{page};

    int run(RunRequest request) {
        Attention attention;
        OutputBlock outputBlock(WebPlatform::outputBlockSize);
        WebPlatform web(page, screen, std::move(request), attention, outputBlock);
        const int status = Program(web.platform()).run();
        page.runEnded();
        return status;
    }
    int run(std::string_view query) { return run(requestFromQuery(query)); }
};

const BrowserKey control = keyDown("ControlLeft", "Control", true);

}  // namespace

TEST(WebPlatform, CommandLineFromTheQueryInColour) {
    Tab tab;
    EXPECT_EQ(tab.run("?1000"), 0);
    EXPECT_EQ(tab.page.topRows(4), (std::vector<std::string>{banner, "", "00000011 11101000", ""}));
    EXPECT_EQ(tab.page.attributeAt(1, 1), 0x0E);
    EXPECT_EQ(tab.page.attributeAt(1, 70), 0x0E);
    EXPECT_EQ(tab.page.attributeAt(3, 1), 0x0F);
    EXPECT_EQ(tab.page.attributeAt(3, 17), 0x0F);
    EXPECT_EQ(tab.page.layoutColumns, 80);
    EXPECT_EQ(tab.page.cursorRow, 5);
    EXPECT_EQ(tab.page.waits, 0);
}

TEST(WebPlatform, TypedEntriesAndTheirPatterns) {
    Tab tab;
    tab.page.type("1000\r-1\r2.5\r\r");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.topRows(12),
              (std::vector<std::string>{banner, "", "Dec...:  1000", "00000011 11101000", "", "Dec...:  -1",
                                        "11111111 11111111", "", "Dec...:  2.5", "00000000 00000010", "", "Dec...:"}));
    EXPECT_EQ(tab.page.attributeAt(4, 1), 0x0F);
    EXPECT_EQ(tab.page.attributeAt(3, 10), 0x07);
}

// The pause ends with the first key pressed after it, which the prompt never sees, and
// not with the release of a key that began it.
TEST(WebPlatform, PauseEndsWithAKeyThePromptNeverSees) {
    const std::vector<std::vector<BrowserKey>> pauses = {
        {control, keyDown("KeyS", "s", true), keyUp("KeyS"), keyUp("ControlLeft")},
        {control, keyDown("KeyS", "s", true), keyUp("ControlLeft"), keyUp("KeyS")},
        {keyDown("Pause", "Pause"), keyUp("Pause")},
        {control, keyDown("NumLock", "NumLock", true), keyUp("NumLock"), keyUp("ControlLeft")},
    };
    for (const auto& pause : pauses) {
        Tab tab;
        for (const BrowserKey& event : pause) tab.page.step({event});  // each its own step
        tab.page.type("a5\r\r");
        EXPECT_EQ(tab.run(""), 0);
        EXPECT_EQ(tab.page.rowText(3), "Dec...:  5") << pause[1].code;
        EXPECT_EQ(tab.page.rowText(4), "00000000 00000101") << pause[1].code;
    }
}

// A break at the prompt, then the key wait; the break key's own releases are no key.
TEST(WebPlatform, BreakKeysEndTheRunAfterAKey) {
    const std::vector<std::vector<BrowserKey>> breaks = {
        {control, keyDown("Pause", "Pause", true), keyUp("Pause"), keyUp("ControlLeft")},
        {control, keyDown("KeyC", "c", true), keyUp("KeyC"), keyUp("ControlLeft")},
        {control, keyDown("ScrollLock", "ScrollLock", true), keyUp("ControlLeft"), keyUp("ScrollLock")},
    };
    for (const auto& keys : breaks) {
        Tab tab;
        for (const BrowserKey& event : keys) tab.page.step({event});
        tab.page.type("x");
        EXPECT_EQ(tab.run(""), 0);
        EXPECT_EQ(tab.page.rowText(3), "Dec...:  *Break*") << keys[1].code;
        EXPECT_EQ(tab.page.rowText(4), "Press any key to return to system") << keys[1].code;
        // Only the x ended the wait: its release is all the script has left.
        ASSERT_EQ(tab.page.steps.size(), 1u) << keys[1].code;
        EXPECT_TRUE(tab.page.steps.front().events[0].released);
    }
}

TEST(WebPlatform, PrinterEchoGoesToThePrinterPanel) {
    Tab tab;
    tab.page.step({control});
    tab.page.step({keyDown("KeyP", "p", true)});
    tab.page.step({keyUp("KeyP")});
    tab.page.step({keyUp("ControlLeft")});
    tab.page.type("5\r\r");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.printed, "5\n00000000 00000101\n\nDec...:  \n");
    EXPECT_EQ(tab.page.beeps, 1);  // Ctrl+PrtSc is also key 72h, which has no action
}

TEST(WebPlatform, LabelLineComesAndGoesWithCtrlT) {
    Tab tab;
    tab.page.step({keyDown("KeyT", "t", true)});
    EXPECT_THROW(tab.run(""), PageIdle);
    EXPECT_EQ(tab.page.rowText(25), "1       2       3       4       5       6       7       8       9       10");
    tab.page.step({keyDown("KeyT", "t", true)});
    tab.page.type("\r");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.rowText(25), "");
}

TEST(WebPlatform, CursorShapesAndTheInsertState) {
    Tab tab;
    tab.page.step({keyDown("Insert", "Insert")});
    tab.page.type("1\r\r");
    EXPECT_EQ(tab.run(""), 0);
    ASSERT_GE(tab.page.shapesWhileWaiting.size(), 2u);
    EXPECT_EQ(tab.page.shapesWhileWaiting[0], (CursorShape{7, 7}));  // overwrite: underline
    EXPECT_EQ(tab.page.shapesWhileWaiting[1], (CursorShape{4, 7}));  // insert: taller
    EXPECT_FALSE(tab.page.insertState);                              // the next entry starts in overwrite
    EXPECT_EQ(tab.page.cursorShape, (CursorShape{6, 7}));            // as found at the start, after the end
}

TEST(WebPlatform, KeysWithoutAnActionBeepAndGlyphsAreNoControls) {
    Tab tab;
    tab.page.step({keyDown("ArrowUp", "ArrowUp")});
    tab.page.step({keyDown("F5", "F5")});
    tab.page.step({keyDown("", "♪")});  // the glyph of 0Dh: refused with a beep, never Enter
    tab.page.step({keyDown("", "☺")});  // the glyph of 01h: stored
    tab.page.step({keyDown("Escape", "Escape")});
    tab.page.type("7\r\r");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.beeps, 2);  // Up and the glyph of 0Dh; F5 is silent
    EXPECT_EQ(tab.page.screensWhileWaiting[4][2], "Dec...:  ☺");
    EXPECT_EQ(tab.page.rowText(3), "Dec...:  7");
    EXPECT_EQ(tab.page.rowText(4), "00000000 00000111");
}

TEST(WebPlatform, BatchRunReadsThePageTextAndShowsTheOutput) {
    Tab tab;
    RunRequest request;
    request.standardInput = "1000\r\n-1\r\n1,2\r\n";
    EXPECT_EQ(tab.run(request), 0);
    EXPECT_EQ(tab.page.output, banner +
                                   "\n\nDec...:  1000\n00000011 11101000\n\nDec...:  -1\n11111111 11111111\n\n"
                                   "Dec...:  1,2\n\nRedo from start\nDec...:  ");
    EXPECT_EQ(tab.page.waits, 0);
    EXPECT_EQ(tab.page.rowText(1), "");  // nothing reached the screen
}

TEST(WebPlatform, ScreenOutlivesARunAndTakesTheNextOnesWidth) {
    Tab tab;
    EXPECT_EQ(tab.run("?1"), 0);
    EXPECT_EQ(tab.run("?2"), 0);
    EXPECT_EQ(tab.page.topRows(8),
              (std::vector<std::string>{banner, "", "00000000 00000001", "", banner, "", "00000000 00000010", ""}));
    EXPECT_EQ(tab.run("?5&columns=40"), 0);
    EXPECT_EQ(tab.page.layoutColumns, 40);
    EXPECT_EQ(tab.page.topRows(5),
              (std::vector<std::string>{"Quorvantile's Velmorique v1.0", "                16-bit pattern", "",
                                        "00000000 00000101", ""}));
}

// A stop from the page ends a waiting run in order wherever it waits: at the prompt, in a
// pause, in the key wait after a break.
TEST(WebPlatform, StopFromThePageEndsTheRunInOrder) {
    const std::vector<std::vector<BrowserKey>> waits = {
        {keyDown("Digit1", "1")},
        {keyDown("Pause", "Pause")},
        {keyDown("KeyC", "c", true)},
    };
    for (const auto& keys : waits) {
        Tab tab;
        for (const BrowserKey& event : keys) tab.page.step({event});
        tab.page.stopAtTheEnd = true;
        EXPECT_EQ(tab.run(""), 128 + 15) << keys[0].code;
        EXPECT_EQ(tab.page.cursorShape, (CursorShape{6, 7})) << keys[0].code;  // the screen given back
    }
}

// A screen reader hears each line as the program finishes it, and the prompt once as the
// program waits on it; blank lines are not spoken.
TEST(WebPlatform, LinesAreSpokenAsTheyAreFinished) {
    Tab tab;
    tab.page.type("1000\r1,2\r\r");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.spoken, (std::vector<std::string>{banner, "Dec...:", "Dec...:  1000", "00000011 11101000",
                                                         "Dec...:", "Dec...:  1,2", "Redo from start", "Dec...:"}));
}

TEST(WebPlatform, BreakAndItsKeyWaitAreSpoken) {
    Tab tab;
    tab.page.type("12");
    tab.page.step({keyDown("KeyC", "c", true)});
    tab.page.type("x");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.spoken,
              (std::vector<std::string>{banner, "Dec...:", "Dec...:  12*Break*", "Press any key to return to system"}));
}

// Pasted text is typed key by key as the program asks for it: each line an entry, each
// character through the keyboard's translation (a beep for one without a code page 437
// byte).
TEST(WebPlatform, PastedLinesAreEntries) {
    Tab tab;
    tab.page.paste("1000\r\n2€\n-1\r\r");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.topRows(11),
              (std::vector<std::string>{banner, "", "Dec...:  1000", "00000011 11101000", "", "Dec...:  2",
                                        "00000000 00000010", "", "Dec...:  -1", "11111111 11111111", ""}));
    EXPECT_EQ(tab.page.beeps, 1);
    EXPECT_TRUE(tab.page.pasted.empty());
}

// A pasted key would end a pause as any key does: the paste holds while the run is paused.
TEST(WebPlatform, APasteWaitsWhileThePauseHolds) {
    Tab tab;
    tab.page.step({keyDown("Pause", "Pause")});
    tab.page.pasteStep("5\r\r");
    tab.page.step({keyDown("KeyA", "a")});  // ends the pause, swallowed
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.rowText(3), "Dec...:  5");
    EXPECT_EQ(tab.page.rowText(4), "00000000 00000101");
}

// A break pressed while a long paste is being typed ends the run and what is left of the
// paste: no pasted key answers "Press any key".
TEST(WebPlatform, ABreakEndsAPasteBeingTyped) {
    Tab tab;
    std::string lines;
    for (int i = 0; i < 500; ++i) lines += "7\r\n";
    tab.page.paste(lines);
    tab.page.millisecondsPerLook = 1;
    tab.page.stepsAtYields.push_back({keyDown("Pause", "Pause", true)});
    tab.page.type("x");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_TRUE(tab.page.pasted.empty());
    EXPECT_GE(tab.page.yields, 1);
    const std::vector<std::string> screen = tab.page.topRows(24);
    const auto wait = std::find(screen.begin(), screen.end(), "Press any key to return to system");
    ASSERT_NE(wait, screen.end());
    ASSERT_NE(wait, screen.begin());
    EXPECT_TRUE(wait[-1].ends_with("*Break*")) << wait[-1];
    ASSERT_EQ(tab.page.steps.size(), 1u);  // the x ended the key wait: only its release is left
    EXPECT_TRUE(tab.page.steps.front().events[0].released);
}

namespace {

RunRequest batch(std::string input) {
    RunRequest request;
    request.standardInput = std::move(input);
    return request;
}

std::string repeated(std::string_view line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

}  // namespace

// A batch that never waits yields to the page at every slice's end, after handing over
// the output written so far, so the page shows it as it comes.
TEST(WebPlatform, ALongBatchYieldsInSlicesWithItsOutputSoFar) {
    Tab tab;
    tab.page.millisecondsPerLook = WebPlatform::sliceMilliseconds / 2;  // a slice ends at every other look
    EXPECT_EQ(tab.run(batch(repeated("1\r\n", 100000))), 0);
    EXPECT_GE(tab.page.yields, 10);
    const std::vector<std::size_t>& at = tab.page.outputAtYields;
    EXPECT_GT(at.front(), 0u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i], at[i - 1]) << i;
    EXPECT_TRUE(tab.page.output.ends_with("\n00000000 00000001\n\nDec...:  "));
}

// Input that writes nothing (every entry erased) still yields.
TEST(WebPlatform, ABatchThatOnlyReadsYieldsToo) {
    Tab tab;
    tab.page.millisecondsPerLook = WebPlatform::sliceMilliseconds;  // each look ends a slice
    EXPECT_EQ(tab.run(batch(std::string(200000, '\x1b'))), 0);
    EXPECT_GE(tab.page.yields, 200000 / static_cast<int>(WebPlatform::inputBetweenLooks));
    EXPECT_EQ(tab.page.output, banner + "\n\nDec...:  ");
}

// Keys pressed while a batch runs reach the keyboard watch at its next check point.
TEST(WebPlatform, BreakAndPauseActDuringABatch) {
    const std::string entries = repeated("1\r\n", 100000);
    {
        Tab tab;
        tab.page.millisecondsPerLook = 1;
        tab.page.stepsAtYields = {{}, {control, keyDown("Pause", "Pause", true)}};
        EXPECT_EQ(tab.run(batch(entries)), 0);
        EXPECT_TRUE(tab.page.output.ends_with("*Break*")) << tab.page.output.substr(tab.page.output.size() - 40);
        EXPECT_LT(tab.page.output.size(), 100000u * 29);
        EXPECT_EQ(tab.page.waits, 0);  // no key wait with the output redirected
    }
    {
        Tab tab;
        tab.page.millisecondsPerLook = 1;
        tab.page.stepsAtYields = {{keyDown("Pause", "Pause")}};
        tab.page.step({keyDown("KeyA", "a")});  // ends the pause
        EXPECT_EQ(tab.run(batch(entries)), 0);
        EXPECT_EQ(tab.page.waits, 1);  // the pause waited for its key
        EXPECT_EQ(tab.page.indicators, (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}}));
        EXPECT_TRUE(tab.page.output.ends_with("00000000 00000001\n\nDec...:  "));
    }
}

TEST(WebPlatform, IndicatorsShowThePauseAndThePrinterEcho) {
    Tab tab;
    tab.page.step({keyDown("PrintScreen", "PrintScreen", true)});
    tab.page.step({keyDown("Pause", "Pause")});
    tab.page.type("a\r");
    EXPECT_EQ(tab.run(""), 0);
    EXPECT_EQ(tab.page.indicators, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}, {false, true}}));
}

// Why a batch ended without its last entry, when its input shows it.
TEST(WebPlatform, EndNotesExplainInputThatNeverEndsAnEntry) {
    struct Case {
        std::string input;
        bool note;
        std::string_view says;
    };
    const Case cases[] = {
        {"1000\n-1\n", true, "no CR"},
        {"1000", true, "no CR"},
        {"1000\r\n-1", true, "last line"},
        {"1000\r\n-1\r\n", false, ""},
        {"1000\r\n\r\n-1", false, ""},  // ended by its empty entry, not by the end of the input
        {"", false, ""},
    };
    for (const Case& c : cases) {
        Tab tab;
        Attention attention;
        OutputBlock outputBlock(WebPlatform::outputBlockSize);
        WebPlatform web(tab.page, tab.screen, batch(c.input), attention, outputBlock);
        EXPECT_EQ(Program(web.platform()).run(), 0);
        const auto note = web.endNote();
        ASSERT_EQ(note.has_value(), c.note) << c.input;
        if (note) {
            EXPECT_NE(note->find(c.says), std::string::npos) << *note;
        }
    }
    Tab tab;
    Attention attention;
    OutputBlock outputBlock(WebPlatform::outputBlockSize);
    WebPlatform web(tab.page, tab.screen, requestFromQuery("?5"), attention, outputBlock);
    EXPECT_EQ(Program(web.platform()).run(), 0);
    EXPECT_FALSE(web.endNote().has_value());
}

// A run started after one that was stopped at its prompt starts below the abandoned line.
TEST(WebPlatform, ARunStartsOnAFreshLine) {
    Tab tab;
    tab.page.type("12");
    tab.page.stopAtTheEnd = true;
    EXPECT_EQ(tab.run(""), 128 + 15);
    EXPECT_EQ(tab.run("?5"), 0);
    EXPECT_EQ(tab.page.topRows(7),
              (std::vector<std::string>{banner, "", "Dec...:  12", banner, "", "00000000 00000101", ""}));
}

// Rows scrolled off the top go to the page's scrollback, across runs.
TEST(WebPlatform, RowsScrolledOffGoToTheScrollback) {
    Tab tab;
    for (const char* query : {"?1", "?2", "?3", "?4", "?5", "?6", "?7", "?8"}) EXPECT_EQ(tab.run(query), 0);
    // Eight runs of four rows each, and the line the cursor waits on: 33 rows on 24.
    EXPECT_EQ(tab.page.scrolledOff, (std::vector<std::string>{banner, "", "00000000 00000001", "", banner, "",
                                                              "00000000 00000010", "", banner}));
    EXPECT_EQ(tab.page.topRows(2), (std::vector<std::string>{"", "00000000 00000011"}));
}
