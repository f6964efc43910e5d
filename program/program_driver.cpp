#include "program/program_driver.h"

#include <optional>
#include <string>

#include "console/prompted_input.h"
#include "foundation/errors.h"
#include "number/command_tail.h"
#include "number/short_decimal.h"
#include "program/bit_formatter.h"

namespace velmorique {

namespace {
constexpr std::string_view locationText = " in module VELMORIQUE";
}

void ProgramDriver::runDriver() {
    trap_.switchedOn = true;
    std::optional<uint16_t> raised;
    try {
        run_.checkpoint();
        state.commandText = trimLeadingBlanks(trimTrailingBlanks(commandTail(platform_.process.commandTail())));
        run_.checkpoint();
        state.entryText = state.commandText;
    } catch (const RaisedError& failed) {
        raised = failed.number;
    }
    if (raised) takeError(*raised);
    try {
        run_.checkpoint();
        trap_.setErrorTrap();
        cycle();
    } catch (const RaisedError& failed) {
        raised = failed.number;
    }
    takeError(*raised);
}

void ProgramDriver::cycle() {
    run_.checkpoint();
    setColours(bannerColours);
    console_.printLine(Text(bannerLine));
    setColours(ordinaryColours);
    console_.printLine(Text());
    for (;;) {
        run_.checkpoint();
        if (state.commandText.empty()) {
            promptLine(promptText, state.entryText, console_, platform_, run_);
            state.interactive = 1;
        }
        run_.checkpoint();
        if (state.entryText.empty()) run_.endProgram();
        run_.checkpoint();
        state.value = readLong32(state.entryText);
        run_.checkpoint();
        formatBits(state, run_);
        run_.checkpoint();
        setColours(resultColours);
        console_.printLine(state.resultText);
        setColours(ordinaryColours);
        console_.printLine(Text());
        run_.checkpoint();
        if (state.interactive == 0) run_.endProgram();
    }
}

void ProgramDriver::setColours(Colours colours) { console_.setColour(colours.foreground, colours.background); }

void ProgramDriver::takeError(uint16_t number) {
    trap_.errorNumber = number;
    if (!trap_.takes(number)) untrappedEnd(number);
    trap_.inHandler = true;
    std::optional<uint16_t> raised;
    try {
        errorHandler();
    } catch (const RaisedError& failed) {
        raised = failed.number;
    }
    trap_.errorNumber = *raised;
    untrappedEnd(*raised);
}

void ProgramDriver::errorHandler() {
    run_.checkpoint();
    state.errorCode = static_cast<int16_t>(trap_.currentError());
    run_.checkpoint();
    if (state.errorCode == error::overflow) console_.printLine(Text(tooLargeMessage));
    run_.checkpoint();
    setColours(ordinaryColours);
    run_.checkpoint();
    // A failed device is no normal end, even though the handler took it.
    run_.endProgram(isDeviceFailure(static_cast<uint16_t>(state.errorCode)) ? 255 : 0);
}

void ProgramDriver::untrappedEnd(uint16_t number) {
    std::string report = "\r\n";
    report.append(errorMessage(number)).append(locationText).append("\r\n");
    try {
        console_.writeStandardOutput(report);
    } catch (const RaisedError&) {
        // The report's own output failed; the status still tells.
    }
    run_.exitProgram(255);
}

}  // namespace velmorique
