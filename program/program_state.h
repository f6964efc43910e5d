#pragma once
// The program state: one set of variables for the whole run.
#include <cstdint>

#include "foundation/text.h"

namespace velmorique {

struct ProgramState {
    Text commandText;
    Text entryText;
    float interactive = 0;
    int32_t value = 0;
    int32_t mask = 0;
    float bitIndex = 0;
    Text bitsText;
    Text resultText;
    int16_t errorCode = 0;

    bool operator==(const ProgramState&) const = default;
};

}  // namespace velmorique
