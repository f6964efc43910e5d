#pragma once
// The keyboard: keys as the BIOS delivers them, the keyboard watch that sees each press
// first, and the program's one wait.
#include <cstdint>

namespace velmorique {

// A key as the BIOS delivers it: character code and scan code.
struct BiosKey {
    uint8_t character = 0;
    uint8_t scanCode = 0;
    bool operator==(const BiosKey&) const = default;
};

// One key press (or release) as the watch sees it, before the keyboard handling; makeCode
// is the key's scan code (platform/scan_codes.h names them).
struct KeyPress {
    uint8_t makeCode = 0;
    bool released = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool operator==(const KeyPress&) const = default;
};

class KeyWatch {
public:
    // Returns true to swallow the key.
    virtual bool onKeyPress(const KeyPress& press) = 0;

protected:
    ~KeyWatch() = default;
};

class Keyboard {
public:
    virtual bool keyWaiting() = 0;
    virtual BiosKey readKey() = 0;  // only when keyWaiting()
    virtual void discardTypeahead() = 0;
    virtual void setKeyWatch(KeyWatch* watch) = 0;  // nullptr removes it
    // Hands key presses that have arrived to the watch, without waiting. The back end raises
    // the attention word whenever this, terminationSignal or takeResize has news.
    virtual void pumpInput() = 0;
    // Blocks until a key press, a signal or a resize arrives: the program's one wait.
    virtual void waitForInput() = 0;
    // What the watch's requests made of the run: a pause begun or ended, the printer echo
    // switched. A machine with a place to show such states (a status line) shows them; the
    // PC itself shows neither, so by default nothing happens.
    virtual void showIndicators(bool /*paused*/, bool /*printerEcho*/) {}

protected:
    ~Keyboard() = default;
};

}  // namespace velmorique
