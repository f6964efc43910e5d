#pragma once
// The standard handles and the printer: handle 0 is input, 1 output. A redirected output
// is written through the output block the back end was handed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/errors.h"

namespace velmorique {

// Redirected input read ahead and not yet consumed, in the back end's storage: the bytes from
// next to end. The core reads them there and consumes them by moving next on, with no call
// through the seam for each; the back end counts what was consumed when it is next asked for
// input, and the view holds until then.
struct ReadAhead {
    const char* next = nullptr;
    const char* end = nullptr;

    std::string_view bytes() const { return {next, static_cast<std::size_t>(end - next)}; }
    void consume(std::size_t count) { next += count; }  // at most what bytes() holds
};

struct ReadResult {
    enum class Kind : uint8_t { byte, endOfInput, failure, interrupted } kind;
    uint8_t byte = 0;
    DeviceCondition condition = DeviceCondition::none;
};

class StandardHandles {
public:
    // Whether the handle is the console rather than a file, a pipe or another device.
    virtual bool isConsole(int handle) = 0;

    virtual ReadResult readStandardInput() = 0;
    // Redirected input already read ahead and not yet consumed, without reading more; empty
    // when nothing is read ahead (a pipe is read a byte at a time).
    virtual ReadAhead& readAhead() = 0;

    // Bytes to standard output's device as the system writes them itself, with no console
    // writer between: to the console when it is the console (byte 7 is its beep), else
    // behind the bytes of the output block.
    virtual DeviceCondition writeOutputDevice(std::string_view bytes) = 0;
    // Hands the output block's bytes to the system (on the console, the screen is drawn).
    virtual DeviceCondition flushStandardOutput() = 0;

    virtual DeviceCondition writePrinter(uint8_t byte) = 0;

protected:
    ~StandardHandles() = default;
};

}  // namespace velmorique
