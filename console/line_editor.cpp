#include "console/line_editor.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/bytes.h"
#include "foundation/errors.h"

namespace velmorique {

namespace {

// Control characters 00h..1Fh; 0 keeps the character.
constexpr std::array<uint8_t, 32> controlTable{
    0x10, 0x00, 0x02, 0x03, 0x00, 0x05, 0x06, 0x07,  // 00 zero byte, A, B, C, D, E, F, G
    0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x00,  // 08 H, I, J, K, L, M, N, O
    0x00, 0x00, 0x12, 0x00, 0x14, 0x15, 0x00, 0x00,  // 10 P, Q, R, S, T, U, V, W
    0x00, 0x00, 0x00, 0x15, 0x1C, 0x1D, 0x1E, 0x1F,  // 18 X, Y, Z, Esc, \, ], ^, _
};

struct ExtendedKey {
    uint8_t scanCode;
    uint8_t editCode;
};

constexpr std::array<ExtendedKey, 25> extendedTable{{
    {0x3B, 0x20}, {0x3C, 0x21}, {0x3D, 0x22}, {0x3E, 0x23}, {0x3F, 0x24},  // F1..F5
    {0x40, 0x25}, {0x41, 0x26}, {0x42, 0x27}, {0x43, 0x28}, {0x44, 0x29},  // F6..F10
    {0x85, 0x2A}, {0x86, 0x2B},                                            // F11, F12
    {0x73, 0x02},                                                          // Ctrl+Left
    {0x75, 0x05},                                                          // Ctrl+End
    {0x74, 0x06},                                                          // Ctrl+Right
    {0x47, 0x0B},                                                          // Home
    {0x77, 0x0C},                                                          // Ctrl+Home
    {0x4F, 0x0E},                                                          // End
    {0x52, 0x12},                                                          // Ins
    {0x76, 0x1A},                                                          // Ctrl+PgDn
    {0x4D, 0x1C},                                                          // Right
    {0x4B, 0x1D},                                                          // Left
    {0x48, 0x1E},                                                          // Up
    {0x50, 0x1F},                                                          // Down
    {0x53, 0x7F},                                                          // Del
}};

bool isPlainByte(char c) { return static_cast<uint8_t>(c) >= 0x20; }

bool isWordCharacter(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A glyph typed as text (the back end delivers it with scan code 0, as the PC's Alt with
// the keypad does) is never an editing key: kept where the control table keeps the
// character, refused with a beep where the table would make it act.
EditKey typedGlyph(uint8_t character) {
    if (controlTable[character] == 0) return {character, 0};
    return {0, editCode::otherExtended};
}

EditKey withControlTable(uint8_t character) {
    if (character >= 0x20) return {character, 0};
    return {character, controlTable[character]};
}

class Editing {
public:
    Editing(LineEditor& e, Console& console, Platform& platform, RunHooks& run)
        : e_(e),
          console_(console),
          platform_(platform),
          run_(run),
          state_(console.state),
          noScreen_(state_.inputRedirected && state_.outputRedirected) {}

    void run() {
        resolvePendingWrap();
        if (!noScreen()) console_.endOperation();
        bool insertBit = e_.insertMode;
        platform_.setInsertState(insertBit);
        while (!e_.finished) {
            if (e_.insertMode != insertBit) platform_.setInsertState(insertBit = e_.insertMode);
            if (!state_.inputRedirected && !platform_.keyWaiting()) storeTypeahead();
            const EditKey key = readKey();
            if (key.editCode == 0) {
                if (e_.typeaheadCount == LineEditor::typeaheadSize) storeTypeahead();
                e_.typeahead[e_.typeaheadCount++] = key.character;
            } else {
                storeTypeahead();
                act(key.editCode);
            }
            if (!noScreen()) console_.endOperation();
        }
        if (noScreen()) return;  // no cursor was shown and nothing was drawn
        console_.hideCursor();
        console_.endOperation();
    }

private:
    EditKey readKey() { return state_.inputRedirected ? readRedirected() : readKeyboard(); }

    EditKey readKeyboard() {
        if (!platform_.keyWaiting()) {
            console_.flushOutput();
            console_.showCursor(cursorShape());
            while (!platform_.keyWaiting()) {
                run_.checkpoint();
                if (platform_.keyWaiting()) break;
                console_.flushOutput();
                platform_.waitForInput();
            }
            console_.hideCursor();
        }
        const uint8_t model = platform_.modelByte();
        const bool extendedServices = model != 0xFF && model != 0xFD && platform_.enhancedKeyboard();
        return translateBiosKey(platform_.readKey(), extendedServices);
    }

    // Without a screen nothing is echoed before Enter, so the bytes already read ahead from
    // the input need no read each: plain bytes (20h and up) go straight into the typeahead
    // batch, stored 16 at a time and consumed as they are taken, exactly as reading them
    // one by one does, and the first other byte is the next key. Nothing when the input
    // holds no byte read ahead.
    std::optional<EditKey> takeBufferedBytes() {
        for (;;) {
            run_.signalPoint();
            const std::string_view ahead = platform_.bufferedStandardInput();
            const std::size_t room = LineEditor::typeaheadSize - e_.typeaheadCount;
            const std::size_t n = firstByteBelow(ahead.data(), std::min(ahead.size(), room), 0x20);
            moveShortBytes(reinterpret_cast<char*>(e_.typeahead.data()) + e_.typeaheadCount, ahead.data(), n);
            e_.typeaheadCount = static_cast<uint8_t>(e_.typeaheadCount + n);
            if (n == ahead.size()) {
                platform_.consumeStandardInput(n);
                return std::nullopt;
            }
            const auto next = static_cast<uint8_t>(ahead[n]);
            platform_.consumeStandardInput(n + 1);
            if (!isPlainByte(static_cast<char>(next))) return withControlTable(next);
            // A seventeenth plain byte: taking it stores the full batch first.
            storeTypeahead();
            e_.typeahead[e_.typeaheadCount++] = next;
        }
    }

    EditKey readRedirected() {
        if (noScreen())
            if (const std::optional<EditKey> key = takeBufferedBytes()) return *key;
        run_.signalPoint();  // input that never ends an entry still lets a signal end the program
        for (;;) {
            const ReadResult got = platform_.readStandardInput();
            switch (got.kind) {
                case ReadResult::Kind::byte: return withControlTable(got.byte);
                case ReadResult::Kind::interrupted: run_.checkpoint(); continue;  // a signal woke the read
                case ReadResult::Kind::endOfInput:
                    e_.finished = true;
                    cursorToEnd();
                    raiseError(error::inputPastEndOfFile);
                case ReadResult::Kind::failure: raiseError(deviceError(got.condition));
            }
        }
    }

    CursorShape cursorShape() const {
        const uint8_t bottom = state_.monochromeDisplay ? 12 : 7;
        return e_.insertMode ? CursorShape{4, bottom} : CursorShape{bottom, bottom};
    }

    // The editing actions by edit code. A code without an action beeps, but for the function keys.
    void act(uint8_t code) {
        if (endsInsertMode(code)) e_.insertMode = false;
        switch (code) {
            case editCode::previousWord: return previousWord();
            case editCode::breakKey: return breakEntry();
            case editCode::eraseToEnd: return eraseToEnd();
            case editCode::nextWord: return nextWord();
            case editCode::lineFeed: return;  // it only ends insert mode
            case editCode::home: return cursorToStart();
            case editCode::enter: return finish();
            case editCode::end: return cursorToEntryEnd();
            case editCode::eraseEntry: return eraseEntry();
            case editCode::right: return cursorRight();
            case editCode::left: return cursorLeft();
            case editCode::backspace: return deleteLeft();
            case editCode::tab: return tab();
            case editCode::switchInsert: return switchInsertMode();
            case editCode::switchKeyLabels: return switchKeyLabels();
            case editCode::deleteKey: return deleteUnder();
            default:
                if (code < editCode::firstFunctionKey || code > editCode::lastFunctionKey) console_.consoleBeep();
        }
    }

    // The actions that switch insert mode off before they act.
    static bool endsInsertMode(uint8_t code) {
        switch (code) {
            case editCode::previousWord:
            case editCode::breakKey:
            case editCode::eraseToEnd:
            case editCode::nextWord:
            case editCode::lineFeed:
            case editCode::home:
            case editCode::enter:
            case editCode::end:
            case editCode::eraseEntry:
            case editCode::right:
            case editCode::left: return true;
            default: return false;
        }
    }

    void cursorToStart() { jumpTo(0); }
    void cursorToEntryEnd() { jumpTo(e_.length); }
    void switchInsertMode() { e_.insertMode = !e_.insertMode; }
    void switchKeyLabels() {
        state_.keyLabelsShown = !state_.keyLabelsShown;
        console_.showKeyLabels();
    }

    // Screen tracking primitives.
    bool noScreen() const { return noScreen_; }

    void echo(uint8_t c) {
        if (!e_.finished) {
            if (!noScreen()) console_.putScreenChar(c);
            return;
        }
        console_.putChar(c);
        if (state_.outputRedirected && !state_.inputRedirected) console_.putCharOnScreen(c);
    }

    void stepLeft() {
        if (!noScreen()) console_.stepLeft();
    }

    void stepLeft(int times) {
        if (noScreen()) return;
        for (int i = 0; i < times; ++i) console_.stepLeft();
    }

    uint8_t underCursor() const { return e_.cursorIndex < e_.length ? e_.buffer[e_.cursorIndex] : ' '; }

    void resolvePendingWrap() {
        if (noScreen() || !console_.pendingWrap()) return;
        echo(underCursor());
        stepLeft();
    }

    void beginRepaintedAction() {
        e_.oldCursor = e_.cursorIndex;
        e_.repaintFrom = e_.cursorIndex;
        e_.oldLength = e_.length;
    }

    void repaint() {
        if (!noScreen()) repaintScreen();  // without a screen every step of it would do nothing
    }

    [[gnu::noinline]] void repaintScreen() {
        stepLeft(e_.oldCursor - e_.repaintFrom);
        for (uint16_t i = e_.repaintFrom; i < e_.length; ++i) echo(e_.buffer[i]);
        if (e_.oldLength > e_.length) {
            const int lost = e_.oldLength - e_.length;
            for (int i = 0; i < lost; ++i) echo(' ');
            stepLeft(lost);
        }
        const int back = e_.length - e_.cursorIndex;
        stepLeft(back);
        if (back == 0) resolvePendingWrap();
    }

    // Only after the entry is finished. Where each character goes to one place, the rest
    // of the entry goes out as one text.
    void cursorToEnd() {
        if (state_.outputRedirected && !state_.inputRedirected) {
            while (e_.cursorIndex < e_.length) echo(e_.buffer[e_.cursorIndex++]);
            return;
        }
        const auto* rest = reinterpret_cast<const char*>(e_.buffer.data()) + e_.cursorIndex;
        const std::size_t count = e_.length - e_.cursorIndex;
        e_.cursorIndex = e_.length;
        console_.putText(std::string_view(rest, count));
    }

    // Storing characters: the typeahead batch, the blanks of a Tab, the blank of Right.
    void storeTypeahead() {
        if (e_.typeaheadCount == 0) return;
        const uint8_t count = e_.typeaheadCount;
        e_.typeaheadCount = 0;
        store(e_.typeahead.data(), count);
    }

    void store(const uint8_t* chars, uint16_t n) {
        uint16_t grow = n;
        if (e_.insertMode) {
            if (e_.length + n > LineEditor::maxLength) return console_.consoleBeep();
        } else {
            const int reach = e_.cursorIndex + n - e_.length;
            grow = static_cast<uint16_t>(std::max(reach, 0));
            if (reach > 0 && e_.length + reach > LineEditor::maxLength) return console_.consoleBeep();
        }
        beginRepaintedAction();
        uint8_t* at = e_.buffer.data() + e_.cursorIndex;
        char* const place = reinterpret_cast<char*>(at);
        if (e_.insertMode) moveBytes(place + n, place, e_.length - e_.cursorIndex);
        moveBytes(place, reinterpret_cast<const char*>(chars), n);
        e_.cursorIndex += n;
        e_.length += grow;
        e_.buffer[e_.length] = 0;
        repaint();
    }

    // Editing actions.
    void previousWord() {
        while (e_.cursorIndex > 0 && !isWordCharacter(e_.buffer[e_.cursorIndex - 1])) cursorLeft();
        while (e_.cursorIndex > 0 && isWordCharacter(e_.buffer[e_.cursorIndex - 1])) cursorLeft();
    }

    void nextWord() {
        while (e_.cursorIndex < e_.length && isWordCharacter(e_.buffer[e_.cursorIndex])) cursorRight();
        while (e_.cursorIndex < e_.length && !isWordCharacter(e_.buffer[e_.cursorIndex])) cursorRight();
    }

    void eraseToEnd() {
        beginRepaintedAction();
        e_.length = e_.cursorIndex;
        e_.buffer[e_.length] = 0;
        repaint();
    }

    void jumpTo(uint16_t index) {
        beginRepaintedAction();
        e_.cursorIndex = index;
        e_.repaintFrom = std::min(e_.oldCursor, index);
        repaint();
    }

    void eraseEntry() {
        beginRepaintedAction();
        e_.cursorIndex = e_.length = 0;
        e_.repaintFrom = 0;
        repaint();
        e_.buffer[0] = 0;
    }

    void cursorRight() {
        if (e_.cursorIndex == e_.length) {
            e_.typeahead[e_.typeaheadCount++] = ' ';  // as if typed; the batch was stored before the action
            return;
        }
        echo(e_.buffer[e_.cursorIndex]);
        ++e_.cursorIndex;
        resolvePendingWrap();
    }

    void cursorLeft() {
        if (e_.cursorIndex == 0) return;
        stepLeft();
        --e_.cursorIndex;
    }

    void removeAt(uint16_t index) {
        std::memmove(e_.buffer.data() + index, e_.buffer.data() + index + 1, e_.length - index);
        --e_.length;
    }

    void deleteLeft() {
        if (e_.length == 0) return;
        beginRepaintedAction();
        if (e_.cursorIndex > 0) {
            removeAt(--e_.cursorIndex);
            e_.repaintFrom = e_.cursorIndex;
        } else {
            removeAt(0);
        }
        repaint();
    }

    void deleteUnder() {
        if (e_.cursorIndex >= e_.length) return;
        beginRepaintedAction();
        removeAt(e_.cursorIndex);
        repaint();
    }

    void tab() {
        const uint8_t blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        store(blanks, static_cast<uint16_t>(8 - e_.cursorIndex % 8));
    }

    void finish() {
        e_.finished = true;
        if (state_.outputRedirected || state_.printerEcho) {
            stepLeft(e_.cursorIndex);
            e_.cursorIndex = 0;
        }
        cursorToEnd();
    }

    void breakEntry() {
        e_.finished = true;
        cursorToEnd();
        run_.endOnBreak();
    }

    LineEditor& e_;
    Console& console_;
    Platform& platform_;
    RunHooks& run_;
    ConsoleState& state_;
    // Both redirections are settled at the start; the screen echo of a redirected output
    // sets one aside only for a moment, and only with a keyboard, so a screen either way.
    const bool noScreen_;
};

}  // namespace

uint8_t controlEditCode(uint8_t character) { return character < 0x20 ? controlTable[character] : 0; }

uint8_t extendedEditCode(uint8_t scanCode) {
    for (const auto& key : extendedTable)
        if (key.scanCode == scanCode) return key.editCode;
    return editCode::otherExtended;
}

EditKey translateBiosKey(BiosKey key, bool extendedServices) {
    if (key.character != 0) {
        if (extendedServices && (key.character == 0xE0 || key.character == 0xF0) && key.scanCode != 0)
            return {0, extendedEditCode(key.scanCode)};
        if (key.scanCode == 0 && key.character < 0x20) return typedGlyph(key.character);
        return withControlTable(key.character);
    }
    if (key.scanCode == 0) return {0, editCode::breakKey};
    return {0, extendedEditCode(key.scanCode)};
}

void editLine(LineEditor& editor, Console& console, Platform& platform, RunHooks& run) {
    Editing(editor, console, platform, run).run();
}

}  // namespace velmorique
