/*
 * Checks how one entered line becomes a field, first by calling the scanner directly, then by
 * running the whole program on a simulated platform. Keys or input bytes are queued before each
 * run, and every run here stops on an empty entry or at the end of the input; only then are screen
 * rows and output bytes compared. Screen rows count from 1, so with console output the banner is
 * row 1 and the first prompt row 3.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/prompted_input.h"
#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

namespace {
// The buffer is static, so its bytes outlive the call, but each scan overwrites those of the one
// before. With the zero behind it, a line may have at most 299 bytes.
TextField scan(const std::string& line) {
    static uint8_t buffer[300];
    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = 0;
    return scanTextField(buffer, line.size(), 0);
}
}  // namespace

TEST(ScanTextField, Fields) {
    struct Case {
        std::string line;
        std::string text;
        char next;
    };
    const Case cases[] = {
        {"", "", 0},
        {"    ", "", 0},
        {"\"\"", "", 0},
        {"  12  ", "12", 0},
        {"1 2", "1 2", 0},
        {"\" \"", " ", 0},
        {"\"12", "12", 0},      // a missing closing quote is accepted
        {"ab\"c", "ab\"c", 0},  // a quote inside a plain text is ordinary
        {"1,2", "1", ','},
        {",", "", ','},
        {"\"12\"x", "12", 'x'},
        {"\"12\"   ", "12", 0},
        {"\"1,2\"", "1,2", 0},
        // Longer fields, whose bytes above ',' are taken a word at a time.
        {"  123456789012  ", "123456789012", 0},
        {"12345678 9", "12345678 9", 0},
        {"123456789,2", "123456789", ','},
        {"1234567,", "1234567", ','},
        {"ABCDEFGHIJKLMNOP\xB5\xFF-12", "ABCDEFGHIJKLMNOP\xB5\xFF-12", 0},
        {"123456789012345\t\"", "123456789012345\t\"", 0},
    };
    for (const Case& c : cases) {
        const TextField f = scan(c.line);
        EXPECT_EQ(f.text, c.text) << c.line;
        EXPECT_EQ(f.next, static_cast<uint8_t>(c.next)) << c.line;
    }
    // The position is the index just past the comma: "1" is at 0, the comma at 1.
    EXPECT_EQ(scan("1,2").position, 2u);
}

TEST(PromptLine, MalformedLinesAreAnsweredWithRedoFromStart) {
    SimPlatform sim;
    // The last return, alone on its line, is an empty entry and ends the run once 7 has been
    // converted.
    sim.type("1,2\r\"12\"x\r7\r\r");
    EXPECT_EQ(runProgram(sim), 0);
    EXPECT_EQ(topRows(sim, 13), (std::vector<std::string>{banner, "",                             //
                                                          "Dec...:  1,2", "", "Redo from start",  //
                                                          "Dec...:  \"12\"x", "", "Redo from start", "Dec...:  7",
                                                          "00000000 00000111", "",  //
                                                          "Dec...:", ""}));
}

TEST(PromptLine, QuotedAndPlainFieldsReachTheReader) {
    struct Case {
        const char* typed;
        const char* result;  // nullptr: the entry was empty and the run ended
    };
    const Case cases[] = {
        {"  12  \r", "00000000 00001100"},
        {"\"12\r", "00000000 00001100"},
        {"\" \"\r", "00000000 00000000"},  // one blank is no empty entry
        {"\"\"\r", nullptr},
        {"    \r", nullptr},
    };
    for (const Case& c : cases) {
        SimPlatform sim;
        sim.type(c.typed);
        // Ends the run after an entry that gave a result; an empty entry has already ended it.
        sim.type("\r");
        EXPECT_EQ(runProgram(sim), 0);
        EXPECT_EQ(sim.rowText(4), c.result ? c.result : "") << c.typed;
    }
}

TEST(PromptLine, RedirectedOutputWithTheKeyboard) {
    SimPlatform sim;
    sim.outputIsConsole = false;
    sim.type("12");
    sim.key(0xE0, 0x48);  // Up: a beep, written to standard output as 07h
    sim.key(0xE0, 0x47);  // Home
    sim.type("\r\r");
    EXPECT_EQ(runProgram(sim), 0);
    // 07h comes before "12" although Up was pressed after it, because the entry is written to
    // standard output only once Enter completes it.
    EXPECT_EQ(sim.output.bytes,
              bannerBytes + "Dec...:  \x07" + crlf("12") + crlf("00000000 00001100") + crlf("") + crlf("Dec...:  "));
    // The screen shows only what was typed, and the line ends.
    EXPECT_EQ(sim.rowText(1), "12");
    // Enter after "12" moves from row 1 to 2, the empty entry's Enter to row 3.
    EXPECT_EQ(sim.cursorRow(), 3);
}

TEST(PromptLine, RedirectedBatchBytes) {
    SimPlatform sim;
    redirectBoth(sim, "1,2\r\n3\r\n");
    EXPECT_EQ(runProgram(sim), 0);
    // No line end follows the last prompt: the input runs out there, which ends the run with code
    // 0.
    EXPECT_EQ(sim.output.bytes, bannerBytes + crlf("Dec...:  1,2") + crlf("") + crlf("Redo from start") +
                                    crlf("Dec...:  3") + crlf("00000000 00000011") + crlf("") + "Dec...:  ");
    EXPECT_EQ(sim.inputConsumed(), sim.input.size());
}
