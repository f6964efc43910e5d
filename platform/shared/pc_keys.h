#pragma once
// The PC's keys, one row each under a name of no host's, holding what the PC gives for each:
// the make code its keyboard watch sees, and the key pair (character, scan code) its BIOS
// leaves in the buffer, alone and with Shift, Ctrl or Alt, as the PC/AT BIOS's extended
// keyboard services give them for the enhanced keyboard. The shift, lock and system keys
// leave no pair; the watch's keys (break, pause, printer echo) are written here once for
// every back end. A back end that receives key positions (a browser's key events, a
// console's key records) maps its own key names onto these names and reads the rest here.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/keyboard.h"
#include "platform/scan_codes.h"
#include "platform/shared/key_buffer.h"

namespace velmorique::pcKeys {

// The keys that type no character of their own, and Enter, Backspace, Tab and Esc, whose
// pairs with Ctrl and Alt are not their characters'.
enum class Key : uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    insert,
    del,
    f1,  // F1 to F12 follow in order
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    enter,
    backspace,
    tab,
    escape,
    pause,
    scrollLock,
    numLock,
    printScreen,
    capsLock,
    leftShift,
    rightShift,
    ctrl,
    alt,
};
inline constexpr std::size_t keyCount = static_cast<std::size_t>(Key::alt) + 1;

inline constexpr Key functionKey(int n) { return static_cast<Key>(static_cast<int>(Key::f1) + n - 1); }

// What a press means to the PC: the make code the watch sees, the pair the BIOS keeps (none
// for a key that only the watch sees), and whether the PC takes it as made with Ctrl
// whatever is held (the Pause key is Ctrl+Num Lock to the PC).
struct Meaning {
    uint8_t makeCode = 0;
    std::optional<BiosKey> bios;
    bool ctrl = false;
    bool operator==(const Meaning&) const = default;
};

struct Held {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The press of a key with that meaning, with what is held as its flags.
inline PcKey pressOf(const Meaning& m, Held held = {}) {
    return {KeyPress{.makeCode = m.makeCode, .ctrl = held.ctrl || m.ctrl, .alt = held.alt, .shift = held.shift},
            m.bios};
}

// The key's meaning with what is held. The BIOS takes Alt before Ctrl and Ctrl before
// Shift; the shift, lock and system keys change only with Ctrl.
Meaning meaningOf(Key key, Held held);

// The keypad's cursor keys (Num Lock off) give 0 where the separate cursor block gives E0h.
Meaning keypadForm(Meaning m);

// A key the PC gives no pair for with what is held (Alt with a key that types no letter or
// digit, a key a host could not name): one pair no key table has, so the editor has no
// action for it. The watch still sees the key's own make code.
inline constexpr BiosKey otherKeyPair{0, scan::unassigned};
inline constexpr Meaning otherKey(uint8_t makeCode) { return {makeCode, otherKeyPair}; }

// Alt with a key that types a character: 0 with the letter's scan code, the digit row's and
// - = keys' own codes (78h to 83h); any other character is the other key.
Meaning withAlt(uint8_t character, uint8_t makeCode);

// The keyboard watch's keys. Ctrl+Break, which the BIOS also leaves as the pair 0000h.
inline constexpr Meaning ctrlBreak{scan::scrollLock, BiosKey{0, 0}, true};
// Ctrl+Num Lock, which the Pause key also is: the watch pauses.
inline constexpr Meaning pause{scan::numLock, std::nullopt, true};
// Ctrl+PrtSc switches the printer echo; the BIOS also delivers it as extended key 72h.
inline constexpr Meaning printerEcho{scan::printScreen, BiosKey{0, scan::ctrlPrintScreen}, true};

// A host without the PC's own system keys (a terminal, a page, a console that types
// characters) takes these control bytes as the watch's keys: Ctrl+C, where no interrupt
// of the host's comes first, as Ctrl+Break.
inline constexpr uint8_t breakByte = ascii::ctrl('C');
// Ctrl+P as Ctrl+PrtSc, Ctrl+S as the pause: requests the watch takes at its check point.
std::optional<Meaning> requestOfControlByte(uint8_t byte);
// breakByte and the requests.
std::optional<Meaning> watchKeyOfControlByte(uint8_t byte);

}  // namespace velmorique::pcKeys
