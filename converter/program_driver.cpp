/*
 * Takes the command tail as the entry or prompts for one, reads it as a number, and prints its
 * bits. Prompted entries repeat the cycle until an empty one ends the run. A RaisedError from any
 * step comes back to runDriver, which hands it to takeError for the handler or the final report.
 * Control leaves by the ProgramEnd that the exit processing throws, not by a return.
 */
#include "converter/program_driver.h"

#include <optional>
#include <string>

#include "console/prompted_input.h"
#include "converter/batch_lane.h"
#include "converter/bit_formatter.h"
#include "converter/errors.h"
#include "converter/number_reader.h"

namespace velmorique {

namespace {
constexpr std::string_view locationText = " in module VELMORIQUE";
}

Text commandTail(std::string_view tail) {
    std::size_t i = 0;
    while (i < tail.size() && tail[i] == ' ') ++i;
    std::string copy;
    // The tail ends at the first NUL or carriage return, or with its last byte.
    for (; i < tail.size() && tail[i] != '\0' && tail[i] != '\r'; ++i) {
        const auto c = static_cast<uint8_t>(tail[i]);
        // Clearing bit 5 turns 61h (a) into 41h (A); bytes outside a to z are kept.
        copy.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c & ~0x20 : c));
    }
    return Text(copy);
}

Text trimTrailingBlanks(const Text& text) {
    std::string_view v = text.view();
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return Text(v);
}

Text trimLeadingBlanks(const Text& text) {
    std::string_view v = text.view();
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    return Text(v);
}

void ProgramDriver::runDriver() {
    trap_.switchedOn = true;
    std::optional<uint16_t> raised;
    try {
        run_.checkpoint();
        state.commandText = trimLeadingBlanks(trimTrailingBlanks(commandTail(platform_.commandTail())));
        run_.checkpoint();
        state.entryText = state.commandText;
    } catch (const RaisedError& failed) {
        raised = failed.number;
    }
    // The catch blocks only note the number, so the handler and its output run after the exception
    // is finished with.
    if (raised) takeError(*raised);
    try {
        run_.checkpoint();
        trap_.setErrorTrap();
        cycle();
    } catch (const RaisedError& failed) {
        raised = failed.number;
    }
    // cycle leaves only by an exception, and ProgramEnd passes the catch above, so raised holds a
    // number here.
    takeError(*raised);
}

void ProgramDriver::cycle() {
    run_.checkpoint();
    console_.setColour(14, 0);
    console_.printLine(Text(bannerLine));
    console_.setColour(7, 0);
    console_.printLine(Text());
    for (;;) {
        // When the lane declines, it has neither written nor consumed anything, so the ordinary
        // way below can start from the same input.
        if (state.commandText.empty() && runBatchCycle(console_, platform_, state)) continue;
        run_.checkpoint();
        if (state.commandText.empty()) {
            state.entryText = promptLine(promptText, console_, platform_, run_);
            state.interactive = 1;
        }
        run_.checkpoint();
        if (state.entryText.empty()) run_.endProgram();
        run_.checkpoint();
        state.value = toLong32(readNumber(state.entryText));
        run_.checkpoint();
        formatBits(state, run_);
        run_.checkpoint();
        console_.setColour(15, 0);
        console_.printLine(state.resultText);
        console_.setColour(7, 0);
        console_.printLine(Text());
        run_.checkpoint();
        // Prompting and the batch lane both set interactive to 1; at 0 the run ends after a single
        // result.
        if (state.interactive == 0) run_.endProgram();
    }
}

void ProgramDriver::takeError(uint16_t number) {
    trap_.errorNumber = number;
    if (!trap_.takes(number)) untrappedEnd(number);
    // Set before the handler starts, so the trap takes no further error.
    trap_.inHandler = true;
    std::optional<uint16_t> raised;
    try {
        errorHandler();
    } catch (const RaisedError& failed) {
        raised = failed.number;
    }
    // The handler ends the program itself, so only an error of its own leads here, and that one is
    // reported in place of the first.
    trap_.errorNumber = *raised;
    untrappedEnd(*raised);
}

void ProgramDriver::errorHandler() {
    run_.checkpoint();
    state.errorCode = static_cast<int16_t>(trap_.currentError());
    run_.checkpoint();
    // Other errors print no message here; a device failure still shows in the status.
    if (state.errorCode == error::overflow) console_.printLine(Text(tooLargeMessage));
    run_.checkpoint();
    console_.setColour(7, 0);
    run_.checkpoint();
    // A failed device is no normal end, even though the handler took it.
    run_.endProgram(isDeviceFailure(static_cast<uint16_t>(state.errorCode)) ? 255 : 0);
}

// Error 11, for example, is reported as "Division by zero in module VELMORIQUE" on a line of its
// own.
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
