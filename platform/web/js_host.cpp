#include "platform/web/js_host.h"

#include <emscripten.h>

#include <vector>

#include "platform/shared/cp437.h"

// The page object is Module.page (page.js); these are its methods, one call each.
// clang-format off
EM_JS(void, js_show_layout, (int rows, int columns), { Module.page.showLayout(rows, columns); });
EM_JS(void, js_show_row, (int row, const uint32_t* segments, int count), {
    const list = [];
    for (let i = 0; i < count; i++) {
        const at = (segments >> 2) + 3 * i;
        list.push({ attribute: HEAPU32[at], text: UTF8ToString(HEAPU32[at + 1], HEAPU32[at + 2]) });
    }
    Module.page.showRow(row, list);
});
EM_JS(void, js_show_cursor, (int row, int column, int firstLine, int lastLine), {
    Module.page.showCursor(row, column, firstLine, lastLine);
});
EM_JS(void, js_show_insert_state, (int on), { Module.page.showInsertState(on !== 0); });
EM_JS(void, js_beep, (), { Module.page.beep(); });
EM_JS(void, js_print_text, (const char* text, int length), { Module.page.printText(UTF8ToString(text, length)); });
EM_JS(void, js_output_text, (const char* text, int length), { Module.page.outputText(UTF8ToString(text, length)); });
EM_JS(int, js_take_key, (char* code, int codeSize, char* key, int keySize), {
    const e = Module.page.takeKey();
    if (!e) return -1;
    stringToUTF8(e.code, code, codeSize);
    stringToUTF8(e.key, key, keySize);
    return (e.ctrl ? 1 : 0) | (e.alt ? 2 : 0) | (e.shift ? 4 : 0) | (e.released ? 8 : 0);
});
EM_ASYNC_JS(void, js_wait_for_key, (), { await Module.page.keyQueued(); });
EM_JS(int, js_stop_wanted, (), { return Module.page.stopWanted() ? 1 : 0; });
EM_ASYNC_JS(void, js_sleep, (int milliseconds), { await new Promise(resolve => setTimeout(resolve, milliseconds)); });
EM_ASYNC_JS(void, js_wait_for_run, (), { await Module.page.runWanted(); });
EM_JS(int, js_take_run, (), {
    const run = Module.page.takeRun();
    Module.page.current = run;
    return lengthBytesUTF8(run.query);
});
EM_JS(void, js_run_query, (char* query, int size), { stringToUTF8(Module.page.current.query, query, size); });
EM_JS(int, js_run_input_size, (), {
    const input = Module.page.current.input;
    if (input === null) return -1;
    return typeof input === "string" ? lengthBytesUTF8(input) : input.length;
});
EM_JS(int, js_run_input_is_text, (), { return typeof Module.page.current.input === "string" ? 1 : 0; });
EM_JS(void, js_run_input, (char* bytes, int size), {
    const input = Module.page.current.input;
    if (typeof input === "string") stringToUTF8(input, bytes, size);
    else HEAPU8.set(input, bytes);
});
EM_JS(void, js_show_command_line, (const char* tail, int length, int columns), {
    Module.page.showCommandLine(UTF8ToString(tail, length), columns);
});
EM_JS(void, js_show_end, (int status), { Module.page.runEnded(status); });
// clang-format on

namespace velmorique {

namespace {
constexpr int codeSize = 32;  // KeyboardEvent.code values are short names
constexpr int keySize = 64;   // one character, or a named key
}  // namespace

void JsHost::showLayout(uint8_t rows, uint8_t columns) { js_show_layout(rows, columns); }

void JsHost::showRow(uint8_t row, std::span<const RowSegment> segments) {
    std::vector<uint32_t> views;  // attribute, text, length: three words a segment
    for (const RowSegment& s : segments) {
        views.push_back(s.attribute);
        views.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s.text.data())));
        views.push_back(static_cast<uint32_t>(s.text.size()));
    }
    js_show_row(row, views.data(), static_cast<int>(segments.size()));
}

void JsHost::showCursor(uint8_t row, uint8_t column, CursorShape shape) {
    js_show_cursor(row, column, shape.firstLine, shape.lastLine);
}

void JsHost::showInsertState(bool on) { js_show_insert_state(on); }
void JsHost::beep() { js_beep(); }
void JsHost::printText(std::string_view text) { js_print_text(text.data(), static_cast<int>(text.size())); }
void JsHost::outputText(std::string_view text) { js_output_text(text.data(), static_cast<int>(text.size())); }

std::optional<BrowserKey> JsHost::takeKey() {
    char code[codeSize];
    char key[keySize];
    const int flags = js_take_key(code, codeSize, key, keySize);
    if (flags < 0) return std::nullopt;
    return BrowserKey{code, key, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
}

void JsHost::waitForKey() { js_wait_for_key(); }
bool JsHost::stopWanted() { return js_stop_wanted() != 0; }
void JsHost::sleep(int milliseconds) { js_sleep(milliseconds); }

RunRequest JsHost::nextRun() {
    js_wait_for_run();
    std::string query(static_cast<std::size_t>(js_take_run()), '\0');
    js_run_query(query.data(), static_cast<int>(query.size()) + 1);  // the string's own terminator
    RunRequest request = requestFromQuery(query);
    if (const int size = js_run_input_size(); size >= 0) {
        std::string input(static_cast<std::size_t>(size), '\0');
        js_run_input(input.data(), size + 1);
        request.standardInput = js_run_input_is_text() ? standardInputFromText(input) : input;
    }
    std::string tail;
    for (const char c : request.commandTail) cp437::appendGlyph(tail, static_cast<uint8_t>(c), true);
    js_show_command_line(tail.data(), static_cast<int>(tail.size()), request.columns);
    return request;
}

void JsHost::showEnd(int status) { js_show_end(status); }

}  // namespace velmorique
