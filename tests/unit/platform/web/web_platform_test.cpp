#include <gtest/gtest.h>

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
        return Program(web.platform()).run();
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
        EXPECT_TRUE(tab.page.steps.front()[0].released);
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
