// Arbitrary bytes as redirected standard input of the whole program.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_run.h"

using namespace velmorique;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    SimPlatform sim;
    sim.inputIsConsole = false;
    sim.outputIsConsole = (data[0] & 1) == 0;  // the screen shows the echo, or everything is redirected
    sim.setDisplay(AdapterClass::none, 3, static_cast<uint8_t>(1 + data[0] % 60),
                   static_cast<uint8_t>(1 + (data[0] >> 2) % 100));
    sim.input.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz::runToADefinedEnd(sim);
    return 0;
}
