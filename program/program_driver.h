#pragma once
// The program driver: the converter's whole control flow, and the program's error handler.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "platform/platform.h"
#include "program/error_trap.h"
#include "program/program_state.h"
#include "program/run_control.h"

namespace velmorique {

// 70 characters: the title in columns 1 to 29, blanks to column 56, the notice in 57 to 70.
inline constexpr std::string_view bannerLine =
    "Quorvantile's Velmorique v1.0"
    "                           "
    "16-bit pattern";
static_assert(bannerLine.size() == 70 && bannerLine.find("16-bit") == 56);
inline constexpr std::string_view promptText = "Dec...:  ";
// The prompt goes out without a scan for the bytes the writer changes or counts apart.
static_assert(std::none_of(promptText.begin(), promptText.end(), [](char c) { return static_cast<uint8_t>(c) < 14; }));
inline constexpr std::string_view tooLargeMessage = "That number is too large";

// The three colour settings the program uses, foreground on background.
struct Colours {
    int foreground;
    int background;
};
inline constexpr Colours bannerColours{14, 0};   // yellow on black
inline constexpr Colours resultColours{15, 0};   // bright white on black
inline constexpr Colours ordinaryColours{7, 0};  // light grey on black

class ProgramDriver {
public:
    ProgramDriver(const Platform& platform, Console& console, TrapState& trap, RunControl& run)
        : platform_(platform), console_(console), trap_(trap), run_(run) {}

    ProgramState state;

    // Returns the exit status of the normal end; every other end unwinds (ProgramEnd).
    int runDriver();

private:
    int cycle();
    // The result line in its colour and the empty line after it, in the ordinary colour.
    void printResult();
    void setColours(Colours colours);
    [[noreturn]] void takeError(uint16_t number);
    [[noreturn]] void errorHandler();
    [[noreturn]] void untrappedEnd(uint16_t number);

    Platform platform_;
    Console& console_;
    TrapState& trap_;
    RunControl& run_;
    // The empty line, kept rather than made for each entry: in a browser build a call
    // made while a temporary text is alive goes through an exception trampoline in
    // JavaScript, which costs a long batch more than the rest of its line.
    const Text emptyLine_;
};

}  // namespace velmorique
