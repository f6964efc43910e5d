#include "program/batch_lane.h"

#include "program/bit_formatter.h"
#include "program/program_driver.h"

// Why the lane is exact. It applies only when standard input and output are both
// redirected (no screen, so the editor echoes nothing before Enter), nothing goes to the
// printer, and the platform has no event to report (no keyboard, no signal), so none of
// the cycle's check points could act. For the lines it takes, the ordinary way writes the
// prompt, reads the line (a line feed does nothing; the other bytes are stored, at most
// 255 of them, so nothing beeps), writes the entry and a line end at Enter, takes the one
// plain field without its blanks, and reads it as exactly its integer: an integer below
// 2^53 comes through the 64-bit scaling and the rounding to a double unchanged, and
// toLong32 keeps it. The lane writes the same bytes in the same order, consumes the line
// where the editor would have read it, and leaves the program state as the ordinary way
// does. A signal arriving meanwhile is taken at the next cycle's check point.

namespace velmorique {

namespace {

// Setting 15 on 0 and then 7 on 0 again changes nothing when the colours are 7 on 0
// already and no border register is written at each setColour (the older display classes).
bool coloursAreOrdinary(const ConsoleState& c) {
    const bool borderWrites = c.adapter == AdapterClass::monochrome || c.adapter == AdapterClass::cga;
    return c.screenPrepared && c.foreground == 7 && c.background == 0 && !borderWrites;
}

}  // namespace

std::optional<PlainIntegerLine> matchPlainIntegerLine(std::string_view b) {
    const char* const begin = b.data();
    const char* const end = begin + b.size();
    const char* p = begin;
    while (p < end && *p == '\n') ++p;
    const char* const entry = p;
    while (p < end && *p == ' ') ++p;
    const char* const field = p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* const digits = p;
    const char* const digitsLimit = end - p > 10 ? p + 10 : end;
    int64_t magnitude = 0;
    for (unsigned d; p < digitsLimit && (d = static_cast<unsigned char>(*p) - '0') < 10; ++p) magnitude = magnitude * 10 + d;
    if (p == digits) return std::nullopt;
    const char* const fieldEnd = p;
    while (p < end && *p == ' ') ++p;
    if (p == end || *p != '\r' || p - entry > 255) return std::nullopt;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return PlainIntegerLine{static_cast<std::size_t>(p + 1 - begin), std::string_view(entry, static_cast<std::size_t>(p - entry)),
                            std::string_view(field, static_cast<std::size_t>(fieldEnd - field)), static_cast<int32_t>(value)};
}

bool runBatchCycle(Console& console, Platform& platform, ProgramState& state) {
    const ConsoleState& c = console.state;
    if (!c.inputRedirected || !c.outputRedirected || c.printerEcho || platform.eventsPending()) return false;
    const auto line = matchPlainIntegerLine(platform.bufferedStandardInput());
    if (!line) return false;
    console.putText(promptText);
    platform.consumeStandardInput(line->length);
    // The entry as Enter writes it, then the line end (a CR is written as CR LF).
    char echo[257];
    line->entry.copy(echo, line->entry.size());
    echo[line->entry.size()] = '\r';
    console.putText(std::string_view(echo, line->entry.size() + 1));
    state.entryText.assign(line->field);
    state.interactive = 1;
    state.value = line->value;
    formatBitsAtOnce(state);
    const bool colourRoundTrip = !coloursAreOrdinary(c);
    if (colourRoundTrip) console.setColour(15, 0);
    // The result line and the empty line, each at column 1, where the fit rule adds nothing.
    char result[19];
    state.resultText.view().copy(result, 17);
    result[17] = result[18] = '\r';
    console.putText(std::string_view(result, 19));
    if (colourRoundTrip) console.setColour(7, 0);
    return true;
}

}  // namespace velmorique
