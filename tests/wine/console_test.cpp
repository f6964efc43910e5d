// velmorique.exe under wine, in a pseudo-terminal read back by libvterm: wine's console
// draws the screen buffer as escape sequences and turns the terminal's bytes into key
// records and control events, so what a person at the terminal sees is the Windows back
// end's screen.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../e2e/console_cases.h"
#include "../e2e/pty_terminal.h"

using namespace velmorique::e2e;

namespace {

// How long a wait may last: starting wine takes seconds, and many more when a loaded machine
// starts several at once. A wait ends as soon as what it waits for holds, so a passing test
// never waits this long.
constexpr int wineWaitMs = 30000;

// Wine draws the console's black background as the terminal's own.
void expectColour(const PtyTerminal& t, int row, int column, int foreground) {
    const CellColour c = t.colour(row, column);
    EXPECT_FALSE(c.defaultForeground) << row << "," << column;
    EXPECT_EQ(c.foreground, foreground) << row << "," << column;
    EXPECT_TRUE(c.defaultBackground || c.background == black) << row << "," << column;
}

// The prompt, with the terminal raw: wine's console takes the terminal's keys raw only once
// the program first waits for one, and until then the terminal's line discipline has them.
bool waitForPrompt(PtyTerminal& t) {
    return t.waitForText("Dec...:", wineWaitMs) && t.waitFor([&] { return !t.termiosAsAtStart(); });
}

// The program has taken what was sent and waits for more: asleep in wine's wait for its
// server, and still so a moment later (each call to the server sleeps there briefly too).
bool waitUntilIdle(PtyTerminal& t) {
    int quietLooks = 0;
    return t.waitFor([&] {
        quietLooks = t.asleepIn("pipe_read") ? quietLooks + 1 : 0;
        return quietLooks >= 5;
    });
}

// A key now and then until the program ends: one sent before its last wait is discarded,
// as the PC discards keys typed ahead of "Press any key".
std::optional<int> pressKeysUntilTheEnd(PtyTerminal& t) {
    for (int tries = 0; tries < 20; ++tries) {
        t.send("x");
        if (const auto status = t.waitExit(300)) return status;
    }
    return std::nullopt;
}

// Wine's own failure that a run ended with, as tools/wine_run.sh names it for every test
// under wine, from the status and the screen (both of the program's outputs are the screen).
std::optional<std::string> winesOwnFailure(PtyTerminal& t) {
    const std::optional<int> status = t.waitExit(1000);
    if (!status) return std::nullopt;
    const std::string shown = t.screen();
    const bool blank = shown.find_first_not_of(" \n") == std::string::npos;
    const std::string screen = writeTemp("screen", blank ? "" : shown);
    const std::string command = std::string("'") + VELMORIQUE_WINE_RUN + "' --wine-failure " + std::to_string(*status) +
                                " " + screen + " " + screen;
    FILE* named = popen(command.c_str(), "r");
    std::string what;
    for (int c; named && (c = std::fgetc(named)) != EOF;) what += static_cast<char>(c);
    const bool wines = named && pclose(named) == 0;
    std::remove(screen.c_str());
    if (!wines) return std::nullopt;
    while (!what.empty() && what.back() == '\n') what.pop_back();
    return what;
}

// Runs a scenario on a fresh terminal. A scenario that failed on a run that wine itself
// failed runs again, up to three runs in all, and says so; any other failure stands, and so
// does the last of three runs that wine failed.
void underWine(const std::function<void(PtyTerminal&)>& scenario, int rows = 25, int columns = 80) {
    for (int run = 1;; ++run) {
        PtyTerminal t(rows, columns);
        testing::TestPartResultArray failures;
        {
            const testing::ScopedFakeTestPartResultReporter keep(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            scenario(t);
        }
        const std::optional<std::string> wines = failures.size() > 0 ? winesOwnFailure(t) : std::nullopt;
        if (wines && run < 3) {
            std::fprintf(stderr, "wine itself failed the run (%s); running the scenario again\n", wines->c_str());
            continue;
        }
        for (int i = 0; i < failures.size(); ++i) {
            const testing::TestPartResult& failure = failures.GetTestPartResult(i);
            ADD_FAILURE_AT(failure.file_name() ? failure.file_name() : __FILE__, failure.line_number())
                << failure.message();
        }
        if (wines) ADD_FAILURE() << "wine itself failed all " << run << " runs: " << *wines;
        return;
    }
}

}  // namespace

TEST(WineConsole, CommandLineNumberInColour) {
    underWine([&](PtyTerminal& t) {
        t.start({.arguments = {"1000"}});
        EXPECT_EQ(t.waitExit(wineWaitMs), 0);
        EXPECT_EQ(t.row(1), banner);
        EXPECT_EQ(t.row(2), "");
        EXPECT_EQ(t.row(3), "00000011 11101000");
        expectColour(t, 1, 1, yellow);
        expectColour(t, 1, 70, yellow);
        expectColour(t, 3, 1, brightWhite);
        expectColour(t, 3, 17, brightWhite);
        EXPECT_EQ(t.screen().find("Dec...:"), std::string::npos);
    });
}

TEST(WineConsole, GlyphBytesAppearAsTheirGlyphs) {
    underWine([&](PtyTerminal& t) {
        t.start({});
        ASSERT_TRUE(waitForPrompt(t));
        t.send("\x01\x7f");  // Ctrl+A is a character; Backspace takes it away again
        t.send("\x01");
        ASSERT_TRUE(t.waitForText("Dec...:  \u263a")) << t.screen();
        t.send("\r\r");
        EXPECT_EQ(t.waitExit(wineWaitMs), 0);
    });
}

TEST(WineConsole, EditingKeysGiveTheEditedEntry) {
    for (const EditingCase& c : editingCases) {
        underWine([&](PtyTerminal& t) {
            t.start({});
            ASSERT_TRUE(waitForPrompt(t));
            for (const EditingCase::Chunk& chunk : c.chunks) {
                t.send(chunk.keys);
                const std::string row = chunk.entry.empty() ? "Dec...:" : "Dec...:  " + chunk.entry;
                EXPECT_TRUE(t.waitFor([&] { return t.row(3) == row; })) << row << "\n" << t.screen();
            }
            t.send("\r");
            EXPECT_TRUE(t.waitForText(c.result)) << t.screen();
            expectColour(t, 4, 1, brightWhite);
            t.send("\r");
            EXPECT_EQ(t.waitExit(wineWaitMs), 0);
        });
    }
}

TEST(WineConsole, CtrlCAtThePromptBreaksAndWaitsForAKey) {
    underWine([&](PtyTerminal& t) {
        t.start({});
        ASSERT_TRUE(waitForPrompt(t));
        t.send("12");
        ASSERT_TRUE(t.waitFor([&] { return t.row(3) == "Dec...:  12"; }));
        t.send("\x03");  // a control event: typed keys not read yet would be discarded
        ASSERT_TRUE(t.waitForText("Press any key to return to system")) << t.screen();
        EXPECT_EQ(t.row(3), "Dec...:  12*Break*");
        EXPECT_EQ(t.row(4), "Press any key to return to system");
        EXPECT_FALSE(t.waitExit(300).has_value());  // still waiting
        EXPECT_EQ(pressKeysUntilTheEnd(t), 0);
    });
}

TEST(WineConsole, CtrlSPausesUntilAKeyThePromptNeverSees) {
    underWine([&](PtyTerminal& t) {
        t.start({});
        ASSERT_TRUE(waitForPrompt(t));
        t.send("\x13");  // pause
        ASSERT_TRUE(waitUntilIdle(t));
        t.send("a");  // resumes, swallowed
        ASSERT_TRUE(waitUntilIdle(t));
        t.send("5\r");
        ASSERT_TRUE(t.waitForText("00000000 00000101")) << t.screen();
        EXPECT_EQ(t.row(3), "Dec...:  5");
        t.send("\r");
        EXPECT_EQ(t.waitExit(wineWaitMs), 0);
    });
}

// What the program leaves in the console is seen by the next program in it: a probe in
// the same console reports the state before and after it, and ends with its status. (The
// probe is the process the terminal runs, so the steps wait for the screen, not for it.)
TEST(WineConsole, EveryEndGivesTheConsoleBackAndEndsWithItsStatus) {
    struct Step {
        std::string shown;  // on the screen before the keys go
        std::string keys;
    };
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<Step> steps;
        int status;
    };
    const Case cases[] = {
        {"command line", {"5"}, {}, 0},
        {"too large", {"1E10"}, {}, 0},
        {"insert mode, then an empty entry",
         {},
         {{"Dec...:", "12"}, {"Dec...:  12", "\x1b[2~\x1b[3~\r"}, {"00000000 00001100", "\r"}},
         0},
        {"Ctrl+C", {}, {{"Dec...:", "\x03"}}, 0},
        {"no printer", {}, {{"Dec...:", "\x10"}, {"Dec...:", "5\r"}}, 255},
    };
    for (const Case& c : cases) {
        const std::string states = tempPath("console_states");
        underWine([&](PtyTerminal& t) {
            std::remove(states.c_str());
            t.start({.arguments = c.arguments, .environment = {{"VELMORIQUE_CONSOLE_STATES", states}}});
            for (const Step& step : c.steps) {
                ASSERT_TRUE(t.waitForText(step.shown, wineWaitMs) && t.waitFor([&] { return !t.termiosAsAtStart(); }))
                    << c.name << "\n"
                    << t.screen();
                t.send(step.keys);
            }
            const bool broke = !c.steps.empty() && c.steps.back().keys == "\x03";
            if (broke) {
                ASSERT_TRUE(t.waitForText("Press any key")) << c.name;
            }
            EXPECT_EQ(broke ? pressKeysUntilTheEnd(t) : t.waitExit(wineWaitMs), c.status) << c.name;
            const std::string found = readFile(states);
            const std::size_t firstEnd = found.find('\n');
            ASSERT_NE(firstEnd, std::string::npos) << c.name;
            EXPECT_EQ(found.substr(firstEnd + 1), found.substr(0, firstEnd + 1)) << c.name;
            std::remove(states.c_str());
        });
    }
}

TEST(WineConsole, IdlePromptUsesNoCpu) {
    underWine([&](PtyTerminal& t) {
        t.start({});
        ASSERT_TRUE(waitForPrompt(t));
        t.waitFor([] { return false; }, 500);  // the console settles
        const long before = t.cpuTicks();
        t.waitFor([] { return false; }, 3000);
        const long ticks = t.cpuTicks() - before;
        EXPECT_LE(ticks * 1000 / sysconf(_SC_CLK_TCK), 30) << ticks << " ticks";
        t.send("\r");
        EXPECT_EQ(t.waitExit(wineWaitMs), 0);
    });
}

TEST(WineConsole, PrinterEchoGoesToThePrinterFile) {
    const std::string printer = tempPath("printer");
    underWine([&](PtyTerminal& t) {
        std::remove(printer.c_str());
        t.start({.environment = {{"VELMORIQUE_PRINTER", printer}}});
        ASSERT_TRUE(waitForPrompt(t));
        t.send("\x10");  // Ctrl+P: the echo goes on at the next check point
        ASSERT_TRUE(waitUntilIdle(t));
        t.send("5\r");
        ASSERT_TRUE(t.waitForText("00000000 00000101"));
        t.send("\r");
        EXPECT_EQ(t.waitExit(wineWaitMs), 0);
        EXPECT_EQ(readFile(printer), "5\r\n00000000 00000101\r\n\r\nDec...:  \r\n");
        std::remove(printer.c_str());
    });
}

TEST(WineConsole, PrinterEchoWithoutAPrinterEndsWithADeviceFailure) {
    underWine([&](PtyTerminal& t) {
        t.start({});  // no VELMORIQUE_PRINTER, and wine has no PRN
        ASSERT_TRUE(waitForPrompt(t));
        t.send("\x10");
        t.send("5\r");  // the first echoed byte finds no printer: error 24, a failed device
        EXPECT_EQ(t.waitExit(wineWaitMs), 255);
        EXPECT_NE(t.screen().find("velmorique: printer PRN: "), std::string::npos) << t.screen();
    });
}

// The echo switches with Ctrl+P where it stands among the keys, however soon the next ones
// follow: wine's console hands over at once what was typed meanwhile (and its first beep
// takes a while). Enter writes the entry to the printer when the echo is on then.
TEST(WineConsole, PrinterEchoSwitchesWhereCtrlPStandsAmongTheKeys) {
    for (const PrinterEchoCase& c : printerEchoCases) {
        const std::string printer = tempPath("printer_typed_at_once");
        underWine([&](PtyTerminal& t) {
            std::remove(printer.c_str());
            t.start({.environment = {{"VELMORIQUE_PRINTER", printer}}});
            ASSERT_TRUE(waitForPrompt(t));
            t.send(c.typed);
            ASSERT_TRUE(t.waitForText(c.lastResult)) << c.lastResult << "\n" << t.screen();
            t.send("\r");
            EXPECT_EQ(t.waitExit(wineWaitMs), 0) << c.lastResult;
            EXPECT_EQ(readFile(printer), c.printed) << c.lastResult;
            std::remove(printer.c_str());
        });
    }
}

// With standard input redirected no key is awaited after "*Break*": the run ends on a fresh
// line, so what the shell writes next starts below it. (Once the output has scrolled the
// terminal, wine draws the console a row off; README says so.)
TEST(WineConsole, BreakWithRedirectedInputEndsOnAFreshLine) {
    underWine([&](PtyTerminal& t) {
        // An entry that never ends, from a writer that outlives the interrupt.
        t.start({.stdinCommand = "trap '' INT; exec yes 1"});
        ASSERT_TRUE(t.waitForText("Dec...:  1", wineWaitMs));
        t.send("\x03");
        EXPECT_EQ(t.waitExit(wineWaitMs), 0);
        int breakRow = 0;
        for (int row = 1; row <= 25; ++row)
            if (t.row(row).ends_with("*Break*")) breakRow = row;
        ASSERT_NE(breakRow, 0) << t.screen();
        EXPECT_EQ(t.cursorRow(), breakRow + 1) << t.screen();
        EXPECT_EQ(t.cursorColumn(), 1);
    });
}

namespace {

// Ctrl+P, an entry, and the end of the run, with the environment given (the printer named
// in it): the exit status, or nothing (and a failure that says where it stopped).
std::optional<int> echoOneEntry(PtyTerminal& t, const std::map<std::string, std::string>& environment) {
    t.start({.environment = environment});
    const auto stopped = [&](const char* where) {
        ADD_FAILURE() << where << "\n" << t.screen();
        return std::nullopt;
    };
    if (!waitForPrompt(t)) return stopped("no prompt");
    t.send("\x10");
    if (!waitUntilIdle(t)) return stopped("Ctrl+P not taken");
    t.send("5\r");
    const auto shown = [&](const char* text) { return t.screen().find(text) != std::string::npos; };
    if (!t.waitFor([&] { return shown("00000000 00000101") || shown("velmorique: "); }, wineWaitMs))
        return stopped("no result");
    t.send("\r");
    return t.waitExit(wineWaitMs);
}

std::optional<int> echoOneEntry(PtyTerminal& t, const std::string& printer) {
    return echoOneEntry(t, {{"VELMORIQUE_PRINTER", printer}});
}

// A wine prefix of its own whose LPT1 (and so PRN) is the given file, as wine names a
// machine's printer port. Its files are the shared prefix's, linked, but for the registry,
// which wine writes.
class PrefixWithAPrinterPort {
public:
    explicit PrefixWithAPrinterPort(const std::string& port) : path_(tempPath("prefix_with_a_printer_port")) {
        namespace fs = std::filesystem;
        const std::string shared = sharedPrefix();
        fs::remove_all(path_);
        // Its drive letters stay links: z: is the whole file system.
        fs::copy(shared, path_,
                 fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks);
        for (const char* registry : {"system.reg", "user.reg", "userdef.reg"}) {
            fs::remove(path_ + "/" + registry);
            fs::copy_file(shared + "/" + registry, path_ + "/" + registry);
        }
        fs::create_symlink(port, path_ + "/dosdevices/lpt1");
    }
    ~PrefixWithAPrinterPort() {
        const std::string stop = "WINEPREFIX='" + path_ + "' '" + wineServer() + "' -k";
        if (std::system(stop.c_str()) == -1) std::perror("wineserver -k");
        std::filesystem::remove_all(path_);
    }
    PrefixWithAPrinterPort(const PrefixWithAPrinterPort&) = delete;
    PrefixWithAPrinterPort& operator=(const PrefixWithAPrinterPort&) = delete;

    const std::string& path() const { return path_; }

private:
    // The one tools/wine_run.sh runs in, made by a run if it is not there yet.
    static std::string sharedPrefix() {
        if (const char* named = std::getenv("WINEPREFIX")) return named;
        const char* temporary = std::getenv("TMPDIR");
        const std::string prefix =
            std::string(temporary ? temporary : "/tmp") + "/velmorique-wine-" + std::to_string(getuid());
        if (!std::filesystem::exists(prefix + "/system.reg")) {
            const std::string make = std::string("'") + VELMORIQUE_WINE_RUN + "' cmd.exe /c exit >/dev/null 2>&1";
            if (std::system(make.c_str()) != 0) ADD_FAILURE() << "no wine prefix made: " << make;
        }
        return prefix;
    }
    static std::string wineServer() {
        const char* loader = std::getenv("VELMORIQUE_WINE");
        return (std::filesystem::path(loader ? loader : "/usr/lib/wine/wine64").parent_path() / "wineserver").string();
    }

    std::string path_;
};

}  // namespace

// Devices are printers as files are: the console (the echo shows where the console's cursor
// is), NUL, by any spelling the system takes; one the machine lacks is a failing device.
TEST(WineConsole, DevicesArePrinters) {
    struct Case {
        const char* printer;
        int status;
    };
    const Case cases[] = {{"CON", 0}, {"con", 0}, {"\\\\.\\CON", 0}, {"NUL", 0}, {"\\\\.\\NUL", 0}, {"LPT1", 255}};
    for (const Case& c : cases) {
        underWine([&](PtyTerminal& t) {
            EXPECT_EQ(echoOneEntry(t, c.printer), c.status) << c.printer << "\n" << t.screen();
            const std::string report = std::string("velmorique: printer ") + c.printer + ": ";
            EXPECT_EQ(t.screen().find(report) != std::string::npos, c.status != 0) << c.printer << "\n" << t.screen();
        });
    }
}

TEST(WineConsole, PrinterFileIsAppendedTo) {
    const std::string printer = tempPath("printer_kept");
    underWine([&](PtyTerminal& t) {
        writeTemp("printer_kept", "kept\r\n");
        EXPECT_EQ(echoOneEntry(t, printer), 0) << t.screen();
        EXPECT_EQ(readFile(printer), "kept\r\n5\r\n00000000 00000101\r\n\r\nDec...:  \r\n");
        std::remove(printer.c_str());
    });
}

// Ctrl+S pauses before the keys typed after it are taken, however soon they follow: the
// first of them resumes and is not seen by the prompt.
TEST(WineConsole, CtrlSTypedAheadPausesBeforeTheKeysAfterIt) {
    underWine([&](PtyTerminal& t) {
        t.start({});
        ASSERT_TRUE(waitForPrompt(t));
        t.send(
            "1\x13"
            "a5\r");
        ASSERT_TRUE(t.waitForText("00000000 00001111")) << t.screen();
        EXPECT_EQ(t.row(3), "Dec...:  15");
        t.send("\r");
        EXPECT_EQ(t.waitExit(wineWaitMs), 0);
    });
}

// Where the machine has a printer port, LPT1 is the printer, and PRN with it when
// VELMORIQUE_PRINTER is unset.
TEST(WineConsole, PrinterPortIsThePrinterWhereTheMachineHasOne) {
    const std::string port = tempPath("printer_port");
    const PrefixWithAPrinterPort prefix(port);
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
    };
    const Case cases[] = {
        {"LPT1", {{"WINEPREFIX", prefix.path()}, {"VELMORIQUE_PRINTER", "LPT1"}}},
        {"PRN, unset", {{"WINEPREFIX", prefix.path()}}},
    };
    for (const Case& c : cases) {
        underWine([&](PtyTerminal& t) {
            writeTemp("printer_port", "");
            EXPECT_EQ(echoOneEntry(t, c.environment), 0) << c.name << "\n" << t.screen();
            EXPECT_EQ(readFile(port), "5\r\n00000000 00000101\r\n\r\nDec...:  \r\n") << c.name;
        });
    }
    std::remove(port.c_str());
}
