#pragma once
// Console key records to PC key presses. A record names the key by its virtual-key code and
// (mostly) its scan code, with the character it types and the modifiers held; the PC wants
// the key pair its BIOS delivers and the make code its keyboard watch sees. Releases repeat
// their press's meaning, and a Ctrl+C or Ctrl+Break that a console reports both as a
// control event and as a key record counts once.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/shared/key_buffer.h"
#include "platform/shared/pc_keys.h"

namespace velmorique {

// The fields of a console key record that mean something here.
struct KeyRecord {
    bool keyDown = true;
    uint16_t repeatCount = 1;
    uint16_t virtualKey = 0;
    uint16_t scanCode = 0;  // 0 where the console gives none
    char16_t character = 0;
    uint32_t controlKeys = 0;  // the controlKey flags
};

// The console's virtual-key codes for the keys that type no character of their own.
namespace vk {
inline constexpr uint16_t cancel = 0x03;  // Ctrl+Break
inline constexpr uint16_t back = 0x08;
inline constexpr uint16_t tab = 0x09;
inline constexpr uint16_t enter = 0x0D;
inline constexpr uint16_t shift = 0x10;
inline constexpr uint16_t control = 0x11;
inline constexpr uint16_t menu = 0x12;  // Alt
inline constexpr uint16_t pause = 0x13;
inline constexpr uint16_t capsLock = 0x14;
inline constexpr uint16_t escape = 0x1B;
inline constexpr uint16_t pageUp = 0x21;
inline constexpr uint16_t pageDown = 0x22;
inline constexpr uint16_t end = 0x23;
inline constexpr uint16_t home = 0x24;
inline constexpr uint16_t left = 0x25;
inline constexpr uint16_t up = 0x26;
inline constexpr uint16_t right = 0x27;
inline constexpr uint16_t down = 0x28;
inline constexpr uint16_t snapshot = 0x2C;  // PrtSc
inline constexpr uint16_t insert = 0x2D;
inline constexpr uint16_t del = 0x2E;
inline constexpr uint16_t f1 = 0x70;  // F1 to F12 follow in order
inline constexpr uint16_t f12 = 0x7B;
inline constexpr uint16_t numLock = 0x90;
inline constexpr uint16_t scrollLock = 0x91;
}  // namespace vk

// The control-key state flags of a key record.
namespace controlKey {
inline constexpr uint32_t rightAlt = 0x0001;
inline constexpr uint32_t leftAlt = 0x0002;
inline constexpr uint32_t rightCtrl = 0x0004;
inline constexpr uint32_t leftCtrl = 0x0008;
inline constexpr uint32_t shift = 0x0010;
inline constexpr uint32_t enhancedKey = 0x0100;  // the separate cursor block, not the keypad
}  // namespace controlKey

// The keys of the PC's key table (platform/shared/pc_keys.h) by virtual-key code.
struct VirtualKeyName {
    uint16_t virtualKey;
    pcKeys::Key key;
    uint16_t scanCode = 0;  // where one virtual key names two keys; 0: any
};
std::span<const VirtualKeyName> tableVirtualKeys();

// The two keys a console may report as control events instead of, or beside, key records.
enum class ControlKey : uint8_t { ctrlC, ctrlBreak };

class KeyRecordTranslator {
public:
    // The PC key presses a record means: as many as it repeats (at most the key buffer's
    // room, which is all a PC keeps), or none for a record of no key.
    std::vector<PcKey> translate(const KeyRecord& record);
    // The key press a control event means; none when it is the twin of a key record.
    std::vector<PcKey> controlEvent(ControlKey key);

private:
    struct Twins {
        int recordsUnmatched = 0;
        int eventsUnmatched = 0;
    };
    std::vector<PcKey> press(const KeyRecord& record);
    std::vector<PcKey> release(const KeyRecord& record);
    bool isTwinOfEvent(ControlKey key);

    std::map<uint32_t, KeyPress> held_;  // by virtual key and scan code: what each press meant
    std::array<Twins, 2> twins_{};       // by ControlKey
    char16_t highSurrogate_ = 0;         // the first half of a character beyond the BMP
};

}  // namespace velmorique
