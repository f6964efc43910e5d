#pragma once
// Standard output when it is not the console: the device the output block is handed to.
#include <string_view>

#include "platform/output_block.h"
#include "platform/posix/descriptor_io.h"

namespace velmorique {

class Signals;

class StandardOutput final : public OutputSink {
public:
    explicit StandardOutput(Signals& signals) : signals_(signals) {}

    DeviceCondition write(std::string_view bytes) override;
    int failedWith() const { return error_; }  // the errno of the failure, 0 for none or a signal

private:
    Signals& signals_;
    int error_ = 0;
};

}  // namespace velmorique
