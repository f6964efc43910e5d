// The number reader on arbitrary bytes, against the exact reference, and the reader with its
// short-decimal shortcut against the same reference's 32-bit result.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../unit/number/reference_reader.h"
#include "foundation/errors.h"
#include "number/number_reader.h"

using namespace velmorique;

namespace {

template <typename Read>
reference::Outcome outcomeOf(Read read) {
    try {
        return {false, 0, static_cast<double>(read())};
    } catch (const RaisedError& e) {
        return {true, e.number, 0};
    }
}

void agreeOrAbort(const reference::Outcome& got, const reference::Outcome& expected, const char* what) {
    if (got == expected) return;
    std::fprintf(stderr, "%s and the reference disagree\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 400) return 0;
    const std::string entry(reinterpret_cast<const char*>(data), size);
    const Text text(entry);
    agreeOrAbort(outcomeOf([&] { return readNumber(text); }), reference::readNumber(entry), "readNumber");
    agreeOrAbort(outcomeOf([&] { return readLong32(text); }), reference::convert(entry), "readLong32");
    return 0;
}
