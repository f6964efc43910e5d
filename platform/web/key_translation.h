#pragma once
// Browser keyboard events to PC key presses: KeyboardEvent.code names a key of the PC's key
// table (platform/shared/pc_keys.h), whose pairs and make codes it gives with the modifiers
// held, or the key types its character, taken from Unicode to code page 437.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/shared/key_buffer.h"
#include "platform/shared/pc_keys.h"
#include "platform/web/web_host.h"

namespace velmorique {

class KeyTranslator {
public:
    // What the event means to the PC, if anything. A release is the release of what its
    // press meant: the keyboard watch judges a release like its press while paused, so the
    // release of Ctrl+S (the pause key) must stay the pause key's, whatever was let go first.
    std::optional<PcKey> translate(const BrowserKey& event);

private:
    std::map<std::string, KeyPress, std::less<>> held_;  // by code (or key): what each press meant
};

// The keys of the PC's key table by KeyboardEvent.code.
struct KeyCode {
    std::string_view code;
    pcKeys::Key key;
};
std::span<const KeyCode> tableKeyCodes();

// Whether the key is a press of Ctrl+Break, in any of the ways this translation makes one.
bool isBreakKey(const PcKey& key);

}  // namespace velmorique
