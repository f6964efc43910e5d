#include "console/prompted_input.h"

#include <array>
#include <optional>

#include "foundation/bytes.h"
#include "foundation/errors.h"

namespace velmorique {

namespace {

bool isFieldBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }

std::size_t skipBlanks(const uint8_t* line, std::size_t position) {
    while (isFieldBlank(line[position])) ++position;
    return position;
}

std::string_view bytesOf(const uint8_t* line, std::size_t from, std::size_t to) {
    return {reinterpret_cast<const char*>(line) + from, to - from};
}

void writeMessageLine(Console& console, std::string_view message) {
    console.newLine();
    for (const char c : message) console.putChar(static_cast<uint8_t>(c));
}

// Takes the field into entry if the line is well formed; else answers it. In line, so that
// an accepted entry, nearly every one, costs no call.
[[gnu::always_inline]] inline bool fieldTaken(const TextField& field, Text& entry, Console& console) {
    if (field.next == 0) {
        try {
            entry.assignInLine(field.text);
            return true;
        } catch (const RaisedError& failed) {
            writeMessageLine(console, errorMessage(failed.number));
        }
    }
    writeMessageLine(console, "Redo from start");
    console.newLine();
    return false;
}

}  // namespace

TextField scanTextField(const uint8_t* line, std::size_t length, std::size_t position) {
    position = skipBlanks(line, position);
    std::string_view text;
    if (line[position] == '"') {
        const std::size_t start = ++position;
        while (line[position] != 0 && line[position] != '"') ++position;
        text = bytesOf(line, start, position);
        if (line[position] == '"') ++position;
    } else {
        const std::size_t start = position;
        // The bytes above ',' (digits and letters) eight at a time; past a blank, the rest
        // byte by byte, every byte above ',' after a single test.
        position += firstByteBelow(reinterpret_cast<const char*>(line) + position, length - position, ',' + 1);
        while (line[position] > ',' || (line[position] != 0 && line[position] != ',')) ++position;
        std::size_t end = position;
        while (end > start && line[end - 1] == ' ') --end;
        text = bytesOf(line, start, end);
    }
    position = skipBlanks(line, position);
    const uint8_t next = line[position];
    return {text, next, next == 0 ? position : position + 1};
}

namespace {

// The field of a line taken whole that is not one field by itself, scanned from a copy
// with the zero byte the scan stops at. Out of line, as the editor's way below, so that
// the prompt's common way stays short enough to go in line where it is called.
[[gnu::noinline]] bool scannedFieldTaken(std::string_view line, Text& entry, Console& console) {
    std::array<uint8_t, LineEditor::maxLength + 1> terminated;
    moveBytes(reinterpret_cast<char*>(terminated.data()), line.data(), line.size());
    terminated[line.size()] = 0;
    return fieldTaken(scanTextField(terminated.data(), line.size(), 0), entry, console);
}

// One line read by the editor, its end written, and its field taken or answered.
[[gnu::noinline]] bool editedFieldTaken(Text& entry, Console& console, const Platform& platform, RunHooks& run) {
    const OutputRouting& routing = console.state.routing;
    LineEditor editor;
    editLine(editor, console, platform, run);
    console.newLine();
    if (routing.outputRedirected && !routing.inputRedirected) console.putCharToScreenAndPrinter('\r');
    return fieldTaken(scanTextField(editor.buffer.data(), editor.length, 0), entry, console);
}

}  // namespace

void promptLine(std::string_view prompt, Text& entry, Console& console, const Platform& platform, RunHooks& run) {
    const OutputRouting& routing = console.state.routing;
    const bool noScreen = routing.inputRedirected && routing.outputRedirected;
    for (;;) {
        console.putPlainText(prompt);
        // A line the input holds whole is read, echoed and taken where it lies, without the
        // editor's record; one that is one field needs no scan either.
        if (const std::optional<WholeLine> whole = noScreen ? takeWholeLine(platform, run) : std::nullopt) {
            const std::string_view line = whole->line;
            console.putPlainTextAndNewLine(line);  // no byte below 20h
            if (whole->oneField ? fieldTaken({line, 0, line.size()}, entry, console)
                                : scannedFieldTaken(line, entry, console))
                return;
            continue;
        }
        if (editedFieldTaken(entry, console, platform, run)) return;
    }
}

}  // namespace velmorique
