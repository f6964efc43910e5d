#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "program/program.h"

using namespace velmorique;

namespace {

// The terminal behind the screen: every write it receives, counted by the program's waits
// for a key before it, and the cursor question answered at once.
struct RecordingTerminal final : ScreenLink {
    explicit RecordingTerminal(const SimPlatform& sim) : sim(sim) {}

    const SimPlatform& sim;
    std::map<int, std::vector<std::string>> writesBeforeWait;  // by the waits made before the write
    int questions = 0;

    void draw(std::string_view bytes) override {
        if (!bytes.empty()) writesBeforeWait[sim.waits()].emplace_back(bytes);  // a terminal gets no empty write
    }
    int terminalRows() override { return 25; }
    int terminalColumns() override { return 80; }
    std::optional<CursorReport> askCursorPosition(std::string_view before) override {
        draw(before);
        ++questions;
        return CursorReport{1, 1};
    }
};

// The simulated PC's standard handles, but for the console's own bytes (the beep), which go
// to the terminal as the terminal back end sends them: a wrapper, as any service can have.
struct BeepsOnTheTerminal final : StandardHandles {
    BeepsOnTheTerminal(StandardHandles& sim, TerminalScreen& screen) : sim(sim), screen(screen) {}
    StandardHandles& sim;
    TerminalScreen& screen;

    bool isConsole(int handle) override { return sim.isConsole(handle); }
    ReadResult readStandardInput() override { return sim.readStandardInput(); }
    ReadAhead& readAhead() override { return sim.readAhead(); }
    DeviceCondition writeOutputDevice(std::string_view bytes) override {
        if (!sim.isConsole(1)) return sim.writeOutputDevice(bytes);
        screen.raw(bytes);
        return DeviceCondition::none;
    }
    DeviceCondition flushStandardOutput() override { return sim.flushStandardOutput(); }
    DeviceCondition writePrinter(uint8_t byte) override { return sim.writePrinter(byte); }
};

// The whole program on the simulated PC, its screen a terminal's.
struct TerminalRun {
    SimPlatform sim;
    RecordingTerminal terminal{sim};
    TerminalScreen screen{RendererOptions{}, &terminal};
    BeepsOnTheTerminal handles{sim, screen};

    TerminalRun() { sim.setDisplay(AdapterClass::none, 3, 25, 80); }
    int run() {
        const Platform pc = sim.platform();
        return Program({pc.process, handles, screen, pc.keyboard, pc.pc, pc.attention, pc.outputBlock}).run();
    }
    std::vector<std::string> writes() const {
        std::vector<std::string> all;
        for (const auto& [wait, list] : terminal.writesBeforeWait) all.insert(all.end(), list.begin(), list.end());
        return all;
    }
};

}  // namespace

TEST(TerminalScreen, EachTypedKeyIsOneWriteAndTheCursorStaysShown) {
    TerminalRun t;
    t.sim.type("1000\r\r");
    ASSERT_EQ(t.run(), 0);
    EXPECT_EQ(t.terminal.questions, 1);
    // Before the first wait: the question, then the banner and the first prompt in one write.
    ASSERT_EQ(t.terminal.writesBeforeWait[0].size(), 2u);
    EXPECT_NE(t.terminal.writesBeforeWait[0][1].find("Dec...:  "), std::string::npos);
    for (int wait = 1; wait <= 4; ++wait) {  // the four digits
        const std::vector<std::string>& writes = t.terminal.writesBeforeWait[wait];
        ASSERT_EQ(writes.size(), 1u) << wait;
        EXPECT_NE(writes[0].find("1000"[wait - 1]), std::string::npos) << wait;
        EXPECT_EQ(writes[0].find("\x1b[?25"), std::string::npos) << writes[0];  // shown at the wait before as now
    }
    // Enter: the result, the empty line and the next prompt, one write.
    ASSERT_EQ(t.terminal.writesBeforeWait[5].size(), 1u);
    EXPECT_NE(t.terminal.writesBeforeWait[5][0].find("00000011 11101000"), std::string::npos);
}

TEST(TerminalScreen, RefusedBytesBeepInTheWritesOfTheirOperation) {
    TerminalRun t;
    t.sim.inputIsConsole = false;
    constexpr std::size_t refused = 100000;
    t.sim.input = std::string(refused, '\0') + "\r\n\r\n";  // each zero byte beeps
    ASSERT_EQ(t.run(), 0);
    std::size_t bells = 0;
    const std::vector<std::string> writes = t.writes();
    for (const std::string& bytes : writes)
        bells += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\a'));
    EXPECT_EQ(bells, refused);
    EXPECT_LT(writes.size(), 20u);  // the beeps share the writes of the entry's operation, not one each
}

TEST(TerminalScreen, LongOutputGoesOutInBoundedWrites) {
    TerminalRun t;
    t.sim.inputIsConsole = false;  // entries from a file, shown on the terminal
    std::string entries;
    for (int i = 0; i < 3000; ++i) entries += std::to_string(i) + "\r\n";
    t.sim.input = entries + "\r\n";
    ASSERT_EQ(t.run(), 0);
    std::size_t writes = 0, longest = 0;
    for (const auto& [wait, list] : t.terminal.writesBeforeWait)
        for (const std::string& bytes : list) {
            ++writes;
            longest = std::max(longest, bytes.size());
        }
    EXPECT_GT(writes, 10u);  // 3000 results are far more than one write holds
    EXPECT_LT(writes, 3000u);
    EXPECT_LT(longest, 64u * 1024);
}
