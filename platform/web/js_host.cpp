#include "platform/web/js_host.h"

#include <emscripten.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/shared/cp437.h"
#include "platform/web/web_platform.h"

// The page object is Module.page (page.js); these are its methods, one call each.
// Text comes out of the module's memory through one TextDecoder over the bytes' view:
// UTF8ToString would first look for a terminator byte by byte in JavaScript, which for
// megabytes of a batch's output takes longer than decoding them.
// clang-format off
// A wait gives the module the page's Promise to wait for. With JavaScript Promise
// Integration the import is wrapped in WebAssembly.Suspending (promise_integration.js), and
// the browser suspends the module until the Promise settles; with Asyncify the module
// unwinds its stack and rewinds it then.
#ifdef VELMORIQUE_PROMISE_INTEGRATION
#define VELMORIQUE_WAIT_JS(name, params, ...) EM_JS(void, name, params, { return (async () => __VA_ARGS__)(); })
#else
#define VELMORIQUE_WAIT_JS(name, params, ...) EM_ASYNC_JS(void, name, params, __VA_ARGS__)
#endif
EM_JS(void, js_keep_decoder, (), { Module.utf8 = new TextDecoder(); });
EM_JS(void, js_show_layout, (int rows, int columns), { Module.page.showLayout(rows, columns); });
EM_JS(void, js_show_row, (int row, const uint32_t* segments, int count), {
    const list = [];
    for (let i = 0; i < count; i++) {
        const at = (segments >> 2) + 3 * i;
        list.push({ attribute: HEAPU32[at], text: UTF8ToString(HEAPU32[at + 1], HEAPU32[at + 2]) });
    }
    if (row === 0) Module.page.scrollOff(list);
    else Module.page.showRow(row, list);
});
EM_JS(void, js_show_cursor, (int row, int column, int firstLine, int lastLine), {
    Module.page.showCursor(row, column, firstLine, lastLine);
});
EM_JS(void, js_show_insert_state, (int on), { Module.page.showInsertState(on !== 0); });
EM_JS(void, js_show_indicators, (int paused, int printerEcho), {
    Module.page.showIndicators(paused !== 0, printerEcho !== 0);
});
EM_JS(void, js_speak_line, (const char* text, int length), { Module.page.speakLine(UTF8ToString(text, length)); });
EM_JS(void, js_beep, (), { Module.page.beep(); });
EM_JS(void, js_print_text, (const char* text, int length), {
    Module.page.printText(Module.utf8.decode(HEAPU8.subarray(text, text + length)));
});
EM_JS(void, js_output_text, (const char* text, int length, int lines), {
    Module.page.outputText(Module.utf8.decode(HEAPU8.subarray(text, text + length)), lines);
});
EM_JS(int, js_take_key, (char* code, int codeSize, char* key, int keySize), {
    const e = Module.page.takeKey();
    if (!e) return -1;
    stringToUTF8(e.code, code, codeSize);
    stringToUTF8(e.key, key, keySize);
    return (e.ctrl ? 1 : 0) | (e.alt ? 2 : 0) | (e.shift ? 4 : 0) | (e.released ? 8 : 0);
});
EM_JS(int, js_take_pasted_text, (char* text, int size, int most), {
    const piece = Module.page.takePastedText(most);
    stringToUTF8(piece, text, size);
    return lengthBytesUTF8(piece);
});
EM_JS(void, js_stop_paste, (const char* untyped, int length), { Module.page.stopPaste(UTF8ToString(untyped, length)); });
VELMORIQUE_WAIT_JS(js_wait_for_key, (int pastedKeysCount), { await Module.page.keyQueued(pastedKeysCount !== 0); });
EM_JS(int, js_stop_wanted, (), { return Module.page.stopWanted() ? 1 : 0; });
VELMORIQUE_WAIT_JS(js_sleep, (int milliseconds), { await new Promise(resolve => setTimeout(resolve, milliseconds)); });
VELMORIQUE_WAIT_JS(js_yield_to_page, (), { await Module.page.nextTask(); });
VELMORIQUE_WAIT_JS(js_wait_for_run, (), { await Module.page.runWanted(); });
EM_JS(int, js_take_run, (), {
    return lengthBytesUTF8(Module.page.takeRun().query);
});
EM_JS(void, js_run_query, (char* query, int size), { stringToUTF8(Module.page.currentRun().query, query, size); });
// Room for the run's input: a file's bytes, or text as UTF-8, at most three bytes a UTF-16
// unit (a pair makes four).
EM_JS(int, js_run_input_size, (), {
    const input = Module.page.currentRun().input;
    if (input === null) return -1;
    return typeof input === "string" ? 3 * input.length : input.length;
});
EM_JS(int, js_run_input_is_text, (), { return typeof Module.page.currentRun().input === "string" ? 1 : 0; });
// Text is encoded straight into the program's memory, a file copied there: either once.
EM_JS(int, js_run_input, (char* bytes, int size), {
    const input = Module.page.currentRun().input;
    if (typeof input === "string") return new TextEncoder().encodeInto(input, HEAPU8.subarray(bytes, bytes + size)).written;
    HEAPU8.set(input, bytes);
    return input.length;
});
EM_JS(void, js_show_command_line, (const char* tail, int length, int columns), {
    Module.page.showCommandLine(UTF8ToString(tail, length), columns);
});
EM_JS(void, js_show_end, (int status, const char* note, int length), {
    Module.page.runEnded(status, UTF8ToString(note, length));
});
// clang-format on

namespace velmorique {

namespace {
constexpr int codeSize = 32;  // KeyboardEvent.code values are short names
constexpr int keySize = 64;   // one character, or a named key
constexpr int scrolledOffRow = 0;
// Taking a run's input in gives the page its turn once it has taken this long in one task:
// megabytes take a task's worth of time to encode and again to convert, while a smaller
// input, taken at once, leaves the run's first slice well inside a task.
constexpr double inputTakenBeforeYield = WebPlatform::sliceMilliseconds / 2;

// Yields to the page when the work since `since` took long, and then counts afresh.
void yieldAfterLongWork(double& since) {
    if (emscripten_get_now() - since < inputTakenBeforeYield) return;
    js_yield_to_page();
    since = emscripten_get_now();
}

void showSegments(int row, std::span<const RowSegment> segments) {
    std::vector<uint32_t> views;  // attribute, text, length: three words a segment
    for (const RowSegment& s : segments) {
        views.push_back(s.attribute);
        views.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s.text.data())));
        views.push_back(static_cast<uint32_t>(s.text.size()));
    }
    js_show_row(row, views.data(), static_cast<int>(segments.size()));
}

std::optional<BrowserKey> takeEvent() {
    char code[codeSize];
    char key[keySize];
    const int flags = js_take_key(code, codeSize, key, keySize);
    if (flags < 0) return std::nullopt;
    return BrowserKey{code, key, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
}
}  // namespace

JsHost::JsHost() { js_keep_decoder(); }

void JsHost::showLayout(uint8_t rows, uint8_t columns) { js_show_layout(rows, columns); }
void JsHost::showRow(uint8_t row, std::span<const RowSegment> segments) { showSegments(row, segments); }
void JsHost::scrollOff(std::span<const RowSegment> segments) { showSegments(scrolledOffRow, segments); }

void JsHost::showCursor(uint8_t row, uint8_t column, CursorShape shape) {
    js_show_cursor(row, column, shape.firstLine, shape.lastLine);
}

void JsHost::showInsertState(bool on) { js_show_insert_state(on); }
void JsHost::showIndicators(bool paused, bool printerEcho) { js_show_indicators(paused, printerEcho); }
void JsHost::speakLine(std::string_view text) { js_speak_line(text.data(), static_cast<int>(text.size())); }
void JsHost::beep() { js_beep(); }
void JsHost::printText(std::string_view text) { js_print_text(text.data(), static_cast<int>(text.size())); }
// The lines come counted, not found again in the page's text.
void JsHost::outputText(std::string_view text, std::size_t lines) {
    js_output_text(text.data(), static_cast<int>(text.size()), static_cast<int>(lines));
}
std::optional<BrowserKey> JsHost::takeKey() { return takeEvent(); }
std::string JsHost::takePastedText(std::size_t most) {
    std::string text(3 * most + 4, '\0');  // a UTF-16 unit is at most 3 bytes of UTF-8, a pair 4
    const int length = js_take_pasted_text(text.data(), static_cast<int>(text.size()), static_cast<int>(most));
    text.resize(static_cast<std::size_t>(length));
    return text;
}
void JsHost::stopPaste(std::string_view untyped) { js_stop_paste(untyped.data(), static_cast<int>(untyped.size())); }
void JsHost::waitForKey(bool pastedKeysCount) { js_wait_for_key(pastedKeysCount); }
bool JsHost::stopWanted() { return js_stop_wanted() != 0; }
void JsHost::sleep(int milliseconds) { js_sleep(milliseconds); }
double JsHost::now() { return emscripten_get_now(); }
void JsHost::yieldToPage() { js_yield_to_page(); }

RunRequest JsHost::nextRun() {
    js_wait_for_run();
    std::string query(static_cast<std::size_t>(js_take_run()), '\0');
    js_run_query(query.data(), static_cast<int>(query.size()) + 1);  // the string's own terminator
    RunRequest request = requestFromQuery(query);
    if (const int size = js_run_input_size(); size >= 0) {
        double since = emscripten_get_now();
        // Room the page fills, not filled with zeros first: for megabytes a fresh page's
        // fill, called once, runs in the browser's slowest code, for a pass of its own.
        const std::unique_ptr<char[]> room(new char[static_cast<std::size_t>(size)]);
        const std::string_view input(room.get(), static_cast<std::size_t>(js_run_input(room.get(), size)));
        if (js_run_input_is_text()) {
            yieldAfterLongWork(since);
            request.standardInput = standardInputFromText(input);
        } else {
            request.standardInput = Bytes(input);
        }
        yieldAfterLongWork(since);  // the run's slices start afresh after a long intake
    }
    std::string tail;
    for (const char c : request.commandTail) cp437::appendGlyph(tail, static_cast<uint8_t>(c), true);
    js_show_command_line(tail.data(), static_cast<int>(tail.size()), request.columns);
    return request;
}

void JsHost::showEnd(int status, const std::optional<std::string>& note) {
    const std::string text = note.value_or("");
    js_show_end(status, text.data(), static_cast<int>(text.size()));
}

}  // namespace velmorique
