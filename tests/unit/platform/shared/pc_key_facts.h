#pragma once
// What the PC gives for some of its keys alone and with Shift, Ctrl and Alt, written from
// the BIOS's key words, for every back end that maps key names of its own onto the PC's
// key table to be held against: the cursor block, function keys, the keys whose Ctrl and Alt
// pairs are not their characters', and the keyboard watch's keys.
#include <optional>

#include "platform/shared/pc_keys.h"

namespace velmorique::testing {

struct PcKeyFact {
    const char* what;
    pcKeys::Key key;
    pcKeys::Meaning alone, withShift, withCtrl, withAlt;
};

inline constexpr pcKeys::Meaning pair(uint8_t makeCode, uint8_t character, uint8_t scanCode) {
    return {makeCode, BiosKey{character, scanCode}};
}
inline constexpr pcKeys::Meaning watchOnly(uint8_t makeCode, bool ctrl = false) {
    return {makeCode, std::nullopt, ctrl};
}

using pcKeys::Key;
// clang-format off
inline constexpr PcKeyFact pcKeyFacts[] = {
    // Shift leaves the cursor block's keys as they are; Ctrl+Up has a code, which no editing key has.
    {"Left",      Key::left,      pair(0x4B, 0xE0, 0x4B), pair(0x4B, 0xE0, 0x4B), pair(0x4B, 0xE0, 0x73), pair(0x4B, 0, 0x9B)},
    {"Up",        Key::up,        pair(0x48, 0xE0, 0x48), pair(0x48, 0xE0, 0x48), pair(0x48, 0xE0, 0x8D), pair(0x48, 0, 0x98)},
    {"Home",      Key::home,      pair(0x47, 0xE0, 0x47), pair(0x47, 0xE0, 0x47), pair(0x47, 0xE0, 0x77), pair(0x47, 0, 0x97)},
    {"PageUp",    Key::pageUp,    pair(0x49, 0xE0, 0x49), pair(0x49, 0xE0, 0x49), pair(0x49, 0xE0, 0x84), pair(0x49, 0, 0x99)},
    {"PageDown",  Key::pageDown,  pair(0x51, 0xE0, 0x51), pair(0x51, 0xE0, 0x51), pair(0x51, 0xE0, 0x76), pair(0x51, 0, 0xA1)},
    {"Delete",    Key::del,       pair(0x53, 0xE0, 0x53), pair(0x53, 0xE0, 0x53), pair(0x53, 0xE0, 0x93), pair(0x53, 0, 0xA3)},
    {"F1",        Key::f1,        pair(0x3B, 0, 0x3B),    pair(0x3B, 0, 0x54),    pair(0x3B, 0, 0x5E),    pair(0x3B, 0, 0x68)},
    {"F10",       Key::f10,       pair(0x44, 0, 0x44),    pair(0x44, 0, 0x5D),    pair(0x44, 0, 0x67),    pair(0x44, 0, 0x71)},
    {"F11",       Key::f11,       pair(0x57, 0, 0x85),    pair(0x57, 0, 0x87),    pair(0x57, 0, 0x89),    pair(0x57, 0, 0x8B)},
    {"F12",       Key::f12,       pair(0x58, 0, 0x86),    pair(0x58, 0, 0x88),    pair(0x58, 0, 0x8A),    pair(0x58, 0, 0x8C)},
    // Ctrl+Enter is a line feed with Enter's own scan code.
    {"Enter",     Key::enter,     pair(0x1C, 0x0D, 0x1C), pair(0x1C, 0x0D, 0x1C), pair(0x1C, 0x0A, 0x1C), pair(0x1C, 0, 0x1C)},
    {"Backspace", Key::backspace, pair(0x0E, 0x08, 0x0E), pair(0x0E, 0x08, 0x0E), pair(0x0E, 0x7F, 0x0E), pair(0x0E, 0, 0x0E)},
    {"Tab",       Key::tab,       pair(0x0F, 0x09, 0x0F), pair(0x0F, 0, 0x0F),    pair(0x0F, 0, 0x94),    pair(0x0F, 0, 0xA5)},
    {"Escape",    Key::escape,    pair(0x01, 0x1B, 0x01), pair(0x01, 0x1B, 0x01), pair(0x01, 0x1B, 0x01), pair(0x01, 0, 0x01)},
    // The watch's keys: Pause is Ctrl+Num Lock, Ctrl+Pause and Ctrl+Scroll Lock are Break.
    {"Pause",     Key::pause,     watchOnly(0x45, true),  watchOnly(0x45, true),  {0x46, BiosKey{0, 0}, true}, watchOnly(0x45, true)},
    {"ScrollLock", Key::scrollLock, watchOnly(0x46),      watchOnly(0x46),        {0x46, BiosKey{0, 0}, true}, watchOnly(0x46)},
    {"NumLock",   Key::numLock,   watchOnly(0x45),        watchOnly(0x45),        watchOnly(0x45, true),  watchOnly(0x45)},
    {"PrintScreen", Key::printScreen, watchOnly(0x37),    watchOnly(0x37),        {0x37, BiosKey{0, 0x72}, true}, watchOnly(0x37)},
    {"left Shift", Key::leftShift, watchOnly(0x2A),       watchOnly(0x2A),        watchOnly(0x2A),        watchOnly(0x2A)},
    {"Ctrl",      Key::ctrl,      watchOnly(0x1D),        watchOnly(0x1D),        watchOnly(0x1D),        watchOnly(0x1D)},
};
// clang-format on

// The four ways a fact is pressed, each with the meaning it should have.
struct HeldCase {
    const char* what;
    pcKeys::Held held;
    pcKeys::Meaning PcKeyFact::*meaning;
};
inline constexpr HeldCase heldCases[] = {
    {"alone", {}, &PcKeyFact::alone},
    {"Shift+", {.shift = true}, &PcKeyFact::withShift},
    {"Ctrl+", {.ctrl = true}, &PcKeyFact::withCtrl},
    {"Alt+", {.alt = true}, &PcKeyFact::withAlt},
};

// The press a host should deliver for a fact's key with what is held.
inline PcKey expectedPress(const PcKeyFact& fact, const HeldCase& h) {
    const pcKeys::Meaning& m = fact.*h.meaning;
    const KeyPress press{
        .makeCode = m.makeCode, .ctrl = h.held.ctrl || m.ctrl, .alt = h.held.alt, .shift = h.held.shift};
    return {press, m.bios};
}

}  // namespace velmorique::testing
