#include "platform/posix/standard_output.h"

namespace velmorique {

DeviceCondition StandardOutput::write(std::string_view bytes) {
    // An interrupt while a stalled pipe holds the output ends the run, as one would at a shell.
    const Destination standardOutput{.fd = 1, .interruptEnds = true};
    const IoResult result = writeAll(standardOutput, bytes, signals_);
    error_ = result.error;
    return result.condition;
}

}  // namespace velmorique
