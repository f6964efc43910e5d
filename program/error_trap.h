#pragma once
// The error trap: one handler takes the ordinary errors once the driver has installed it.
#include <cstdint>

namespace velmorique {

struct TrapState {
    bool handlerInstalled = false;
    bool switchedOn = false;
    bool inHandler = false;
    uint16_t errorNumber = 0;

    void setErrorTrap() {
        handlerInstalled = true;
        errorNumber = 0;
    }
    uint16_t currentError() const { return errorNumber; }
    // Whether the trap takes error n now.
    bool takes(uint16_t n) const;
};

}  // namespace velmorique
