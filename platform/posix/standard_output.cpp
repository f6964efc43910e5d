#include "platform/posix/standard_output.h"

#include "platform/posix/descriptor_io.h"

namespace velmorique {

char* StandardOutput::storage() {
    storage_.resize(blockSize);
    return storage_.data();
}

IoResult StandardOutput::flush(OutputBlock& block) {
    // An interrupt while a stalled pipe holds the output ends the run, as one would at a shell.
    const Destination standardOutput{.fd = 1, .interruptEnds = true};
    if (!failure_.failed() && block.used != block.begin)
        failure_ =
            writeAll(standardOutput, std::string_view(block.begin, static_cast<std::size_t>(block.used - block.begin)),
                     signals_);
    block.used = block.begin;
    return failure_;
}

}  // namespace velmorique
