#include "program/program_driver.h"

#include <optional>
#include <string>

#include "console/prompted_input.h"
#include "foundation/errors.h"
#include "number/command_tail.h"
#include "number/number_reader.h"
#include "program/bit_formatter.h"

namespace velmorique {

namespace {
constexpr std::string_view locationText = " in module VELMORIQUE";
}

int ProgramDriver::runDriver() {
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
        return cycle();
    } catch (const RaisedError& failed) {
        raised = failed.number;
    }
    takeError(*raised);
}

// Where the check points stand. A check point is kept where it follows an operation that
// can read, write, wait or end the run: before the cycle head (after the banner or the
// last result), before the test of the entry (after the prompt's read and echo), before
// the result's output, and before the test of the mode (after that output). Those before
// reading the number and before formatting it, and the formatter's own, are left out:
// they would follow nothing but the test of an entry that went on, the reading and the
// formatting, work on texts already in memory that nothing outside sees, so a request one
// of them would take is taken at the point before the output instead, with the same bytes
// written, the same input consumed and the same status, as if it had come a moment later.
// Every ending a break can have stays: while the entry is read (at the editor's signal
// point), after its echo, and after the result, in either mode.
int ProgramDriver::cycle() {
    RunControl& run = run_;  // a local: the member would be loaded again at each check point
    run.checkpoint();
    setColours(bannerColours);
    console_.printLine(Text(bannerLine));
    setColours(ordinaryColours);
    console_.printLine(emptyLine_);
    // The cycle's check points test the attention word, the same one the run control tests,
    // through the platform's reference to it, held here: the run control's own test would
    // first read the run control's reference, a load more at each.
    const Attention& attention = platform_.attention;
    const auto checkpoint = [&] {
        if (attention.any()) [[unlikely]]
            run.checkpoint();
    };
    // The command line's text is settled before the cycle and nothing in it changes it.
    const bool prompted = state.commandText.empty();
    for (;;) {
        checkpoint();
        if (prompted) {
            promptLine(promptText, state.entryText, console_, platform_, run);
            state.interactive = 1;
        }
        checkpoint();
        if (state.entryText.empty()) return run.finishProgram();
        state.value = readLong32(state.entryText);
        formatBits(state);
        checkpoint();
        printResult();
        checkpoint();
        // A prompted entry has just set interactive, and nothing since changes it: only the
        // command line's entry can find it 0.
        if (!prompted && state.interactive == 0) return run.finishProgram();
    }
}

// The result's colours are left out where nothing can see them: when its line goes whole into
// a redirected output, whose bytes carry no colour, with no hand-over before the ordinary
// colours come back, on an adapter that shows no colour on the border. What the ordinary
// colours leave does not depend on the colours before them, so the state is the same.
// Left out so, the result's colours are not followed by the ordinary ones either: those are
// in force already. Only this driver sets colours once the console has started, and each of
// its other sets (the banner's, the result's) is followed by the ordinary one before the
// next result, or the run ends first (an error on the way goes to the handler, which sets
// the ordinary colours or ends the run). A redirected output needs no screen prepared for a
// colour set, and on such an adapter the set touches nothing outside the console's state.
void ProgramDriver::printResult() {
    const bool resultColoursSeen = console_.coloursShowOnBorder();
    if (resultColoursSeen) setColours(resultColours);
    // The formatter's line holds digits and a blank only, and its length is always the same,
    // so that its move and its test of the block's room are made for that length.
    if (console_.printPlainLineAndEmptyLine({state.resultText.terminated(), resultLineLength})) {
        if (resultColoursSeen) setColours(ordinaryColours);
        return;
    }
    if (!resultColoursSeen) setColours(resultColours);
    console_.printLine(state.resultText);
    setColours(ordinaryColours);
    console_.printLine(emptyLine_);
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
