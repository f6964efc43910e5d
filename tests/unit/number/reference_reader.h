#pragma once
// A slow reference for the number reader: the same algorithm in exact big-integer
// arithmetic, written apart from the fast reader, for the property test and the fuzzer.
#include <cstdint>
#include <ostream>
#include <string>

namespace velmorique::reference {

struct Outcome {
    bool raised = false;
    int number = 0;    // the error, when raised
    double value = 0;  // readNumber's result
    bool operator==(const Outcome& o) const;
};

// For test failure messages.
inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return o.raised ? os << "error " << o.number : os << "value " << o.value;
}

Outcome readNumber(const std::string& text);
// readNumber followed by toLong32: the value is the 32-bit result.
Outcome convert(const std::string& text);

}  // namespace velmorique::reference
