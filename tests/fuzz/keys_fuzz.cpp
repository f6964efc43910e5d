// Arbitrary terminal input through the key decoder, typed at the prompt on screens of any size.
#include <cstddef>
#include <cstdint>

#include "fuzz_run.h"
#include "platform/posix/key_decoder.h"

using namespace velmorique;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    SimPlatform sim;
    sim.setDisplay(AdapterClass::none, 3, static_cast<uint8_t>(1 + data[0] % 80),
                   static_cast<uint8_t>(1 + data[1] % 255));
    sim.setCursor(static_cast<uint8_t>(1 + data[0] % 80), 1);
    KeyDecoder decoder(true);
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == 0xFF) {
            decoder.timeout();  // time passes
        } else {
            decoder.feed(data[i]);
        }
        for (const PcKey& key : decoder.takeKeys()) sim.press(key.press, key.bios);
    }
    decoder.timeout();
    for (const PcKey& key : decoder.takeKeys()) sim.press(key.press, key.bios);
    fuzz::runToADefinedEnd(sim);
    return 0;
}
