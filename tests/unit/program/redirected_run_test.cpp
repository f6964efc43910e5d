#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/sim_run.h"

using namespace velmorique;
using namespace velmorique::testing;

namespace {

struct Outcome {
    int status;
    std::string output;
    std::size_t consumed;
    ProgramState program;
    ConsoleState console;
    uint8_t border;
    bool insertState;  // the keyboard's Insert bit as the run leaves it
    bool operator==(const Outcome&) const = default;
};

struct RedirectedRun {
    bool buffered = true;  // a file read ahead, or a pipe read a byte at a time
    std::optional<std::size_t> failAt;
    std::size_t outputBlock = 1;
    AdapterClass adapter = AdapterClass::vga;
    bool monochrome = false;
};

Outcome runRedirected(const std::string& input, const RedirectedRun& how) {
    SimPlatform sim;
    sim.inputIsConsole = sim.outputIsConsole = false;
    sim.input = input;
    sim.inputBuffered = how.buffered;
    sim.output.failAt = how.failAt;
    sim.setOutputBlockSize(how.outputBlock);
    sim.setDisplay(how.adapter, how.monochrome ? 7 : 3, 25, 80, true, how.monochrome);
    Program program(sim.platform());
    const int status = program.run();
    return {status,       sim.output.bytes, sim.inputConsumed(), program.programState(), program.consoleState(),
            sim.border(), sim.insertState()};
}

// Entries of every shape a user feeds, with the line feeds, blanks and tabs around them.
std::string randomLine(std::mt19937& rng) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    static const char* shapes[] = {"7",
                                   "-42",
                                   "+5",
                                   "-0",
                                   "2147483647",
                                   "-2147483648",
                                   "2147483648",
                                   "-2147483649",
                                   "9999999999",
                                   "12345678901",
                                   "0000000001",
                                   "1,2",
                                   "\"3\"",
                                   "1 2 3",
                                   "123.456",
                                   "1.5E3",
                                   "2D-2",
                                   "&HFF",
                                   "&O17",
                                   "12%",
                                   "3&",
                                   "1.5!",
                                   "2#",
                                   "- 5",
                                   "",
                                   "abc",
                                   "007",
                                   "1E400",
                                   "40000%",
                                   "\x1b"
                                   "5",
                                   "12\x08"
                                   "3",
                                   "\x0b"
                                   "9"};
    std::string line(pick(3), '\n');
    line += std::string(pick(3) == 0 ? pick(250) : pick(3), ' ');
    if (pick(4) == 0)
        line += std::to_string(static_cast<int64_t>(rng()) - 2147483648LL);
    else
        line += shapes[pick(std::size(shapes))];
    line += std::string(pick(4), ' ');
    if (pick(40) == 0) line += "\t9";
    return line + "\r";
}

std::string randomInput(std::mt19937& rng) {
    std::string input;
    const int lines = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < lines; ++i) input += randomLine(rng);
    if (rng() % 3 == 0) input += "\n\r";  // an empty entry ends the run
    return input;
}

}  // namespace

// A file read ahead and a pipe read byte by byte give the same bytes, states and input
// offsets, also when the output fails at any byte.
TEST(RedirectedRun, BufferedAndByteAtATimeInputAgree) {
    std::mt19937 rng(7);
    for (int run = 0; run < 300; ++run) {
        const std::string input = randomInput(rng);
        const Outcome pipe = runRedirected(input, {.buffered = false});
        ASSERT_EQ(runRedirected(input, {.buffered = true}), pipe) << input;
        const std::size_t failAt = rng() % (pipe.output.size() + 1);
        ASSERT_EQ(runRedirected(input, {.buffered = true, .failAt = failAt}),
                  runRedirected(input, {.buffered = false, .failAt = failAt}))
            << input << " failing at " << failAt;
    }
}

// The edges of a line taken whole from the read-ahead against the same input read a byte at
// a time, which takes every key by itself: the longest line and one byte more, a line after
// one LF or two, blanks, quotes and commas at either end, a control byte inside, a line the
// input ends before its CR; also with the output failing at every byte, handed over in
// blocks of 7 bytes both ways.
TEST(RedirectedRun, LinesTakenWholeAgreeWithKeyByKey) {
    const std::string cases[] = {
        std::string(254, '7') + "\r",
        std::string(255, '7') + "\r",
        std::string(256, '7') + "\r",
        std::string(16, '1') + "\r\n" + std::string(17, '2') + "\r\n" + std::string(32, '3') + "\r",
        "5\r\n\n6\r\n\r\n",
        " 5\r\n5 \r\n\"5\"\r\n5\"\r\n1,2\r\n,\r\n5,\r\n\r\n",
        "1\t2\r\n3\x08"
        "4\r\n\x1b"
        "5\r\n",
        "12\r\n34",
        "\r\n",
        // Insert mode switched on by Ctrl+R in one line, and the next, fresh, in overwrite.
        "1\x12"
        "2\r\n3\r\n",
    };
    for (const std::string& input : cases) {
        const Outcome pipe = runRedirected(input, {.buffered = false});
        ASSERT_EQ(runRedirected(input, {.buffered = true, .outputBlock = 4096}), pipe) << input;
        for (std::size_t failAt = 0; failAt <= pipe.output.size(); ++failAt)
            ASSERT_EQ(runRedirected(input, {.buffered = true, .failAt = failAt, .outputBlock = 7}),
                      runRedirected(input, {.buffered = false, .failAt = failAt, .outputBlock = 7}))
                << input << " failing at " << failAt;
    }
}

// The console fills the platform's block and hands it over whole; the block's size never
// shows in the bytes, nor in the colours and border left, on an adapter that sets the border
// with the colours and on a monochrome EGA, whose shown background depends on the colours.
TEST(RedirectedRun, OutputBlockSizeNeverShows) {
    struct Display {
        AdapterClass adapter;
        bool monochrome;
    };
    std::mt19937 rng(11);
    for (const Display display :
         {Display{AdapterClass::vga, false}, Display{AdapterClass::cga, false}, Display{AdapterClass::ega, true}}) {
        for (int run = 0; run < 100; ++run) {
            const std::string input = randomInput(rng);
            const RedirectedRun byByte{.adapter = display.adapter, .monochrome = display.monochrome};
            const Outcome expected = runRedirected(input, byByte);
            for (const std::size_t block : {2u, 3u, 7u, 8u, 9u, 64u, 65536u}) {
                RedirectedRun how = byByte;
                how.outputBlock = block;
                ASSERT_EQ(runRedirected(input, how), expected) << input << " block " << block;
            }
        }
    }
}
