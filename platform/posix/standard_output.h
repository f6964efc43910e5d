#pragma once
// Standard output when it is not the console: a block that the console fills and that
// goes to the system when full, before anything may wait, and at the end.
#include <cstddef>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/descriptor_io.h"

namespace velmorique {

class Signals;

class StandardOutput {
public:
    explicit StandardOutput(Signals& signals) : signals_(signals) {}

    // The block's storage, made at the first call.
    char* storage();
    std::size_t capacity() const { return blockSize; }
    // Hands the block's bytes to the system and empties it. The first failure is kept:
    // every later flush reports it and writes nothing.
    IoResult flush(OutputBlock& block);
    IoResult failure() const { return failure_; }

private:
    static constexpr std::size_t blockSize = 64 * 1024;

    Signals& signals_;
    std::vector<char> storage_;
    IoResult failure_;
};

}  // namespace velmorique
