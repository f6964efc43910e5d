#include "platform/shared/hosted_handles.h"

namespace velmorique {

ReadResult HostedHandles::readStandardInput() {
    // A read that may wait: what was written goes out first, and an output that failed
    // says so now, not after the rest of the input.
    if (d_.input.readMayWait()) {
        d_.screen.flush();
        const DeviceCondition flushed = flushStandardOutput();
        if (flushed != DeviceCondition::none) return {ReadResult::Kind::failure, 0, flushed};
    }
    const ReadResult got = d_.input.read();
    if (got.kind == ReadResult::Kind::failure)
        noteFailure(HostedDevice::standardInput, {got.condition, d_.input.failedWith()});
    return got;
}

DeviceCondition HostedHandles::writeOutputDevice(std::string_view bytes) {
    if (!d_.outputIsConsole) {
        const DeviceCondition condition = d_.block.write(bytes, d_.output);
        return noteFailure(HostedDevice::standardOutput, {condition, d_.output.failedWith()});
    }
    d_.console.raw(bytes);
    return DeviceCondition::none;
}

DeviceCondition HostedHandles::flushStandardOutput() {
    if (d_.outputIsConsole) return DeviceCondition::none;  // the console's bytes are the screen's
    const DeviceCondition condition = d_.block.handOver(d_.output);
    return noteFailure(HostedDevice::standardOutput, {condition, d_.output.failedWith()});
}

DeviceCondition HostedHandles::noteFailure(HostedDevice device, DeviceOutcome outcome) {
    if (outcome.condition == DeviceCondition::none) return outcome.condition;
    if (outcome.error == 0 && !d_.words.failureWithoutError(device, outcome.condition)) return outcome.condition;
    if (named_) return outcome.condition;
    named_ = true;
    if (outcome.error != 0 && d_.words.readerWentAway(outcome.error)) return outcome.condition;
    d_.words.nameFailure(device, outcome.error);
    return outcome.condition;
}

}  // namespace velmorique
