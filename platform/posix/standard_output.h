#pragma once
// Standard output when it is not the console: the device the output block is handed to.
#include <string_view>

#include "platform/output_block.h"
#include "platform/posix/descriptor_io.h"
#include "platform/shared/hosted_handles.h"

namespace velmorique {

class Signals;

class StandardOutput final : public RedirectedOutput {
public:
    explicit StandardOutput(Signals& signals) : signals_(signals) {}

    DeviceCondition write(std::string_view bytes) override;
    SystemError failedWith() const override { return static_cast<SystemError>(error_); }  // 0 for a signal

private:
    Signals& signals_;
    int error_ = 0;
};

}  // namespace velmorique
