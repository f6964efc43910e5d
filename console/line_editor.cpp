#include "console/line_editor.h"

#include "console/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/bytes.h"
#include "foundation/errors.h"
#include "platform/scan_codes.h"

namespace velmorique {

namespace {

bool isWordCharacter(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A glyph typed as text (the back end delivers it with scan code 0, as the PC's Alt with
// the keypad does) is never an editing key: kept where the control table keeps the
// character, refused with a beep where the table would make it act.
EditKey typedGlyph(uint8_t character) {
    if (controlEditCode(character) == editCode::store) return {character, editCode::store};
    return {0, editCode::otherExtended};
}

EditKey withControlTable(uint8_t character) { return {character, controlEditCode(character)}; }

class Editing {
public:
    Editing(LineEditor& e, Console& console, const Platform& platform, RunHooks& run)
        : e_(e),
          console_(console),
          platform_(platform),
          run_(run),
          routing_(console.state.routing),
          noScreen_(routing_.inputRedirected && routing_.outputRedirected) {}

    // With the enhanced keyboard's services, but on the machines whose model byte says they have none.
    bool extendedServices() {
        if (!extendedServices_) {
            const uint8_t model = platform_.pc.modelByte();
            extendedServices_ =
                model != machineModel::pc && model != machineModel::pcJunior && platform_.pc.enhancedKeyboard();
        }
        return *extendedServices_;
    }

    // What the keys change reaches the screen when the editor next waits for a key, in one
    // write with the cursor as it is then.
    void run() {
        resolvePendingWrap();
        bool insertBit = e_.insertMode;
        platform_.pc.setInsertState(insertBit);
        while (!e_.finished) {
            if (e_.insertMode != insertBit) platform_.pc.setInsertState(insertBit = e_.insertMode);
            if (!routing_.inputRedirected && !platform_.keyboard.keyWaiting()) storeTypeahead();
            const EditKey key = readKey();
            if (key.editCode == editCode::store) {
                if (e_.typeaheadCount == LineEditor::typeaheadSize) storeTypeahead();
                e_.typeahead[e_.typeaheadCount++] = key.character;
            } else {
                storeTypeahead();
                act(key.editCode);
            }
        }
        if (!noScreen()) console_.hideCursor();  // without a screen no cursor was shown
    }

private:
    EditKey readKey() { return routing_.inputRedirected ? readRedirected() : readKeyboard(); }

    EditKey readKeyboard() {
        Keyboard& keyboard = platform_.keyboard;
        if (!keyboard.keyWaiting()) {
            console_.flushOutput();
            console_.showCursor(cursorShape());
            while (!keyboard.keyWaiting()) {
                run_.checkpoint();
                if (keyboard.keyWaiting()) break;
                console_.beforeWait();
                keyboard.waitForInput();
            }
            console_.hideCursor();
        }
        return translateBiosKey(keyboard.readKey(), extendedServices());
    }

    EditKey readRedirected() {
        if (noScreen()) {
            const auto next = takeReadAheadBytes(e_, platform_.handles, run_, [this] { storeTypeahead(); });
            if (next) return withControlTable(*next);
        }
        run_.signalPoint();  // input that never ends an entry still lets a signal end the program
        for (;;) {
            const ReadResult got = platform_.handles.readStandardInput();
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
        const uint8_t bottom = console_.state.display.monochromeDisplay ? 12 : 7;
        return e_.insertMode ? CursorShape{4, bottom} : CursorShape{bottom, bottom};
    }

    // The editing actions by EditCode, as the table gives them.
    void act(uint8_t code) {
        const EditStep step = editStep(code);
        if (step.endsInsertMode) e_.insertMode = false;
        switch (step.action) {
            case EditAction::previousWord: return previousWord();
            case EditAction::breakEntry: return breakEntry();
            case EditAction::eraseToEnd: return eraseToEnd();
            case EditAction::nextWord: return nextWord();
            case EditAction::nothing: return;
            case EditAction::cursorToStart: return cursorToStart();
            case EditAction::finish: return finish();
            case EditAction::cursorToEnd: return cursorToEntryEnd();
            case EditAction::eraseEntry: return eraseEntry();
            case EditAction::cursorRight: return cursorRight();
            case EditAction::cursorLeft: return cursorLeft();
            case EditAction::deleteLeft: return deleteLeft();
            case EditAction::tab: return tab();
            case EditAction::switchInsertMode: return switchInsertMode();
            case EditAction::switchKeyLabels: return switchKeyLabels();
            case EditAction::deleteUnder: return deleteUnder();
            case EditAction::ignore: return;
            case EditAction::beep: return console_.consoleBeep();
        }
    }

    void cursorToStart() { jumpTo(0); }
    void cursorToEntryEnd() { jumpTo(e_.length); }
    void switchInsertMode() { e_.insertMode = !e_.insertMode; }
    void switchKeyLabels() {
        ScreenLayout& screen = console_.state.screen;
        screen.keyLabelsShown = !screen.keyLabelsShown;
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
        if (routing_.outputRedirected && !routing_.inputRedirected) console_.putCharToScreenAndPrinter(c);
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
        if (routing_.outputRedirected && !routing_.inputRedirected) {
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
        if (routing_.outputRedirected || routing_.printerEcho) {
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
    const Platform& platform_;
    RunHooks& run_;
    OutputRouting& routing_;
    // Both redirections are settled at the start; the screen echo of a redirected output
    // sets one aside only for a moment, and only with a keyboard, so a screen either way.
    const bool noScreen_;
    std::optional<bool> extendedServices_;  // asked once an entry
};

}  // namespace

// Why it gives what the editor gives a fresh record key by key. There, each plain byte only
// goes into the typeahead batch, which is stored at each sixteenth byte and at the CR; with
// no screen a store shows nothing, and none is refused, since the line never grows past 255.
// The CR finishes the entry: the cursor goes to the start and the whole entry is echoed. An LF
// before the line stores nothing and only ends insert mode, which a fresh record is not in.
// So the entry, the bytes consumed (the LF, the line and its CR) and the echo are the same,
// and the record, which its caller would drop after reading the entry, is not needed; the
// echo is left to the caller, whose line end follows it with nothing between. The Insert
// state is set as the editor sets it at its start. The signal points the loop passes between
// the batches have nothing but memory work between them and the one here: a signal one of
// them would take is taken here or at the driver's next check point, before anything is
// written, as if it had come a moment earlier or later. Where this gives nothing the editor
// starts afresh, and sets the Insert state to the same value again and passes a signal point
// again, with only memory work since these.
std::optional<WholeLine> takeWholeLine(const Platform& platform, RunHooks& run) {
    platform.pc.setInsertState(false);
    run.signalPoint();
    ReadAhead& readAhead = platform.handles.readAhead();
    std::string_view ahead = readAhead.bytes();
    // The LF of the last entry's CR LF: a key that does nothing in a fresh editor.
    const std::size_t lineFeed = !ahead.empty() && ahead[0] == '\n' ? 1 : 0;
    ahead.remove_prefix(lineFeed);
    const std::size_t scanned = std::min<std::size_t>(ahead.size(), LineEditor::maxLength + 1);
    // The line's end, and on the way whether it holds a comma, which makes it more than
    // one field: the first comma is passed over and the scan for the end goes on.
    std::size_t n = firstByteBelowOrEqual(ahead.data(), scanned, 0x20, ',');
    const bool comma = n < scanned && ahead[n] == ',';
    if (comma) n += 1 + firstByteBelow(ahead.data() + n + 1, scanned - n - 1, 0x20);
    if (n == scanned || ahead[n] != '\r') return std::nullopt;
    readAhead.consume(lineFeed + n + 1);
    const std::string_view line(ahead.data(), n);  // without substr's test of a length always in range
    return WholeLine{line, n == 0 || (!comma && line[0] != ' ' && line[0] != '"' && line[n - 1] != ' ')};
}

EditKey translateBiosKey(BiosKey key, bool extendedServices) {
    if (key.character != 0) {
        const bool prefixed = key.character == extendedPrefix || key.character == otherExtendedPrefix;
        if (extendedServices && prefixed && key.scanCode != 0) return {0, extendedEditCode(key.scanCode)};
        if (key.scanCode == 0 && ascii::isControl(key.character)) return typedGlyph(key.character);
        return withControlTable(key.character);
    }
    if (key.scanCode == 0) return {0, editCode::breakKey};
    return {0, extendedEditCode(key.scanCode)};
}

void editLine(LineEditor& editor, Console& console, const Platform& platform, RunHooks& run) {
    Editing(editor, console, platform, run).run();
}

}  // namespace velmorique
