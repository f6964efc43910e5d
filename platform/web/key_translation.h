#pragma once
// Browser keyboard events to PC key presses: the key pairs (character, scan code) and make
// codes that the terminal back end delivers for the same keys, from KeyboardEvent.code, and
// typed text from Unicode to code page 437.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/shared/key_buffer.h"
#include "platform/web/web_host.h"

namespace velmorique {

class KeyTranslator {
public:
    // What the event means to the PC, if anything. A release is the release of what its
    // press meant: the keyboard watch judges a release like its press while paused, so the
    // release of Ctrl+S (the pause key) must stay the pause key's, whatever was let go first.
    std::optional<PcKey> translate(const BrowserKey& event);

private:
    std::map<std::string, KeyPress, std::less<>> held_;  // by code: what each press meant
};

}  // namespace velmorique
