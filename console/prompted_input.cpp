#include "console/prompted_input.h"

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

void promptLine(std::string_view prompt, Text& entry, Console& console, const Platform& platform, RunHooks& run) {
    for (;;) {
        console.putPlainText(prompt);
        LineEditor editor;
        editLine(editor, console, platform, run);
        if (editor.echoLeft)
            console.putPlainTextAndNewLine(bytesOf(editor.buffer.data(), 0, editor.length));  // no byte below 20h
        else
            console.newLine();
        if (console.state.routing.outputRedirected && !console.state.routing.inputRedirected)
            console.putCharToScreenAndPrinter('\r');
        // A line the editor took whole and found to be one field needs no scan.
        const TextField field = editor.wholeLineField
                                    ? TextField{bytesOf(editor.buffer.data(), 0, editor.length), 0, editor.length}
                                    : scanTextField(editor.buffer.data(), editor.length, 0);
        if (field.next == 0) {
            try {
                return entry.assign(field.text);
            } catch (const RaisedError& failed) {
                writeMessageLine(console, errorMessage(failed.number));
            }
        }
        writeMessageLine(console, "Redo from start");
        console.newLine();
    }
}

}  // namespace velmorique
