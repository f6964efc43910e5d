#include "converter/batch_lane.h"

#include "converter/bit_formatter.h"
#include "converter/program_driver.h"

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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip(std::string_view s, std::size_t i, char c) {
    while (i < s.size() && s[i] == c) ++i;
    return i;
}

// Setting 15 on 0 and then 7 on 0 again changes nothing when the colours are 7 on 0
// already and no border register is written at each setColour (the older display classes).
bool coloursAreOrdinary(const ConsoleState& c) {
    const bool borderWrites = c.adapter == AdapterClass::monochrome || c.adapter == AdapterClass::cga;
    return c.screenPrepared && c.foreground == 7 && c.background == 0 && !borderWrites;
}

}  // namespace

std::optional<PlainIntegerLine> matchPlainIntegerLine(std::string_view b) {
    const std::size_t entryStart = skip(b, 0, '\n');
    const std::size_t fieldStart = skip(b, entryStart, ' ');
    std::size_t i = fieldStart;
    const bool negative = i < b.size() && b[i] == '-';
    if (i < b.size() && (b[i] == '-' || b[i] == '+')) ++i;
    const std::size_t digitsStart = i;
    int64_t magnitude = 0;
    while (i < b.size() && isDigit(b[i]) && i - digitsStart < 10) magnitude = magnitude * 10 + (b[i++] - '0');
    if (i == digitsStart) return std::nullopt;
    const std::size_t fieldEnd = i;
    i = skip(b, i, ' ');
    if (i >= b.size() || b[i] != '\r' || i - entryStart > 255) return std::nullopt;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return PlainIntegerLine{i + 1, b.substr(entryStart, i - entryStart), b.substr(fieldStart, fieldEnd - fieldStart),
                            static_cast<int32_t>(value)};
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
