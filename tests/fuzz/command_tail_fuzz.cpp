// Arbitrary command-line tails, on the screen and redirected.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_run.h"

using namespace velmorique;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool redirected : {false, true}) {
        SimPlatform sim;
        sim.outputIsConsole = !redirected;
        sim.tail.assign(reinterpret_cast<const char*>(data), size);
        sim.tail.push_back('\r');
        sim.type("x");  // for a key wait after an untrapped error
        fuzz::runToADefinedEnd(sim);
    }
    return 0;
}
