// The number reader on arbitrary bytes, against the exact reference.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../unit/number/reference_reader.h"
#include "foundation/errors.h"
#include "number/number_reader.h"

using namespace velmorique;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 400) return 0;
    const std::string entry(reinterpret_cast<const char*>(data), size);
    reference::Outcome fast;
    try {
        fast = {false, 0, readNumber(Text(entry))};
    } catch (const RaisedError& e) {
        fast = {true, e.number, 0};
    }
    if (!(fast == reference::readNumber(entry))) {
        std::fprintf(stderr, "reader and reference disagree\n");
        std::abort();
    }
    if (!fast.raised) {
        try {
            (void)toLong32(fast.value);
        } catch (const RaisedError& e) {
            if (e.number != 6) std::abort();
        }
    }
    return 0;
}
