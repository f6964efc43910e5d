#pragma once
// Runs the whole program on the simulated PC and reads back what a person would see.
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "platform/sim/sim_platform.h"
#include "program/program.h"

namespace velmorique::testing {

inline int runProgram(SimPlatform& sim) { return Program(sim.platform()).run(); }

// Sets a simulated PC up for the run most tests make: both standard handles redirected,
// the input read ahead like a file.
inline SimPlatform& redirectBoth(SimPlatform& sim, std::string input) {
    sim.inputIsConsole = false;
    sim.outputIsConsole = false;
    sim.input = std::move(input);
    return sim;
}

// The error number a step raises, or 0 when it raises none.
inline int raisedBy(auto&& step) {
    try {
        step();
    } catch (const RaisedError& e) {
        return e.number;
    }
    return 0;
}

// One letter per cell: the colours the program uses, '?' for any other attribute.
inline std::string colours(const SimPlatform& sim, uint8_t row) {
    std::string letters;
    for (uint8_t c = 1; c <= sim.columns(); ++c) {
        switch (sim.cell(row, c).attribute) {
            case 0x07: letters += 'g'; break;  // light grey on black
            case 0x0E: letters += 'Y'; break;  // yellow on black
            case 0x0F: letters += 'W'; break;  // bright white on black
            default: letters += '?'; break;
        }
    }
    return letters;
}

// The first n rows of the screen, trailing blanks cut.
inline std::vector<std::string> topRows(const SimPlatform& sim, std::size_t n) {
    std::vector<std::string> rows = sim.screenText();
    rows.resize(n);
    return rows;
}

inline const std::string banner = "Quorvantile's Velmorique v1.0                           16-bit pattern";

inline std::string crlf(std::string s) { return s + "\r\n"; }

// What every redirected run writes first: the banner and an empty line.
inline const std::string bannerBytes = crlf(banner) + crlf("");

}  // namespace velmorique::testing
