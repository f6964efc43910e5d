#pragma once
// What only a PC has: the DOS version and break checking, the Ctrl+C handler, the display
// adapter with its modes, pages, palette and border, the BIOS keyboard's model byte, its
// enhanced-keyboard flag and Insert-state bit. Each default is what a machine without the
// service reports, so a back end overrides nothing here; the simulated PC overrides them all.
#include <cstdint>

#include "platform/screen.h"

namespace velmorique {

// The BIOS model bytes: the machines whose keyboard services have no extended calls, and
// the AT's, the model a back end reports unless it knows better.
namespace machineModel {
inline constexpr uint8_t pc = 0xFF;
inline constexpr uint8_t pcJunior = 0xFD;
inline constexpr uint8_t at = 0xFC;
}  // namespace machineModel

struct DosVersion {
    uint8_t major = 5;
    uint8_t minor = 0;
};

// none: no PC display adapter; the screen takes any size as it is, and may change size.
enum class AdapterClass : uint8_t { none, monochrome, cga, ega, vga };

struct DisplayState {
    uint8_t mode = 3;
    bool textMode = true;
    uint8_t page = 0;
    CursorShape cursorShape{};
    AdapterClass adapter = AdapterClass::none;
    bool monochromeDisplay = false;
};

class PcServices {
public:
    virtual ~PcServices() = default;

    virtual DosVersion dosVersion() { return {}; }
    virtual bool breakChecking() { return false; }
    virtual void setBreakChecking(bool) {}
    virtual void replaceCtrlCHandler() {}
    virtual void restoreCtrlCHandler() {}

    virtual DisplayState displayState() { return {}; }
    virtual void setVideoMode(uint8_t) {}  // clears the screen
    virtual void selectPage(uint8_t) {}
    virtual void loadStandardPalette() {}
    virtual void setBorder(uint8_t) {}

    virtual bool enhancedKeyboard() { return true; }
    virtual uint8_t modelByte() { return machineModel::at; }
    virtual void setInsertState(bool) {}
};

}  // namespace velmorique
