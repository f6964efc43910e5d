#pragma once
// The line editor's keys: one table of every key the editor knows, each with the EditCode it
// becomes, the action that code takes, and whether the action ends insert mode. A key is a
// control character (00h to 1Fh) or an extended key's scan code. Adding a key is adding a row.
#include <array>
#include <cstdint>
#include <span>

namespace velmorique {

namespace editCode {
inline constexpr uint8_t store = 0x00;  // the character is stored
inline constexpr uint8_t breakKey = 0x03;
inline constexpr uint8_t firstFunctionKey = 0x20;
inline constexpr uint8_t otherExtended = 0x80;  // an extended key without a code of its own
}  // namespace editCode

enum class EditAction : uint8_t {
    beep,  // a code without an action
    ignore,
    previousWord,
    breakEntry,
    eraseToEnd,
    nextWord,
    nothing,  // it only ends insert mode
    cursorToStart,
    finish,
    cursorToEnd,
    eraseEntry,
    cursorRight,
    cursorLeft,
    deleteLeft,
    tab,
    switchInsertMode,
    switchKeyLabels,
    deleteUnder,
};

struct EditingKey {
    bool extended;  // false: a control character; true: an extended key's scan code
    uint8_t code;
    uint8_t editCode;
    EditAction action;
    bool endsInsertMode;
};

std::span<const EditingKey> editingKeys();

struct EditStep {
    EditAction action;
    bool endsInsertMode;
};

// The table by key and by code, made from it once.
namespace editingTable {
extern const std::array<uint8_t, 32> controlCodes;
extern const std::array<uint8_t, 256> extendedCodes;
extern const std::array<EditStep, 256> steps;
}  // namespace editingTable

// The EditCode of a control character (00h to 1Fh); store for one that stays a character.
inline uint8_t controlEditCode(uint8_t character) {
    return character < 0x20 ? editingTable::controlCodes[character] : editCode::store;
}
// The EditCode of an extended key; otherExtended for a scan code not in the table.
inline uint8_t extendedEditCode(uint8_t scanCode) { return editingTable::extendedCodes[scanCode]; }
// What an EditCode does; a code no key of the table gives beeps.
inline EditStep editStep(uint8_t editCode) { return editingTable::steps[editCode]; }

}  // namespace velmorique
