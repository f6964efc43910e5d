#pragma once
// What one key means to the PC, as the back ends that receive key positions (a browser's key
// events, a console's key records) build it: the make code the keyboard watch sees, the BIOS
// key it leaves in the buffer (none for shift, lock and system keys), and whether the PC
// takes it as made with Ctrl whatever is held (the Pause key is Ctrl+Num Lock to the PC).
#include <cstdint>
#include <optional>

#include "platform/keyboard.h"
#include "platform/scan_codes.h"

namespace velmorique::keyMeaning {

struct Meaning {
    uint8_t makeCode = 0;
    std::optional<BiosKey> bios;
    bool ctrl = false;
};

constexpr Meaning cursorBlock(uint8_t scanCode) { return {scanCode, BiosKey{extendedPrefix, scanCode}}; }
constexpr Meaning extended(uint8_t scanCode) { return {scanCode, BiosKey{0, scanCode}}; }
constexpr Meaning watchOnly(uint8_t makeCode) { return {makeCode, std::nullopt}; }
constexpr Meaning character(uint8_t c, uint8_t scanCode) { return {scanCode, BiosKey{c, scanCode}}; }

inline constexpr Meaning breakKey{scan::scrollLock, BiosKey{0, 0}, true};
inline constexpr Meaning pauseKey{scan::numLock, std::nullopt, true};
// Ctrl+PrtSc, which the BIOS also delivers as an extended key.
inline constexpr Meaning printScreenKey{scan::printScreen, BiosKey{0, scan::ctrlPrintScreen}, true};

}  // namespace velmorique::keyMeaning
