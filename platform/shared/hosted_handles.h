#pragma once
// The standard handles of a back end that an operating system hosts (a terminal, a console),
// made of the small devices the back end hands over, and the rules every such back end
// keeps alike: a read that may wait hands over what was written first; output goes through
// the output block when standard output is redirected and to the screen when it is the
// console; only the run's first device failure is named at its end, and a reader that
// went away is not named at all, as filters take it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/output_block.h"
#include "platform/screen.h"
#include "platform/shared/read_ahead_block.h"
#include "platform/standard_handles.h"

namespace velmorique {

// The system's error code of a failed transfer (errno, a Windows error code); 0 where a
// signal, a control event or the end of the run cut the transfer short.
using SystemError = uint32_t;

struct DeviceOutcome {
    DeviceCondition condition = DeviceCondition::none;
    SystemError error = 0;
};

// The devices a failure report names.
enum class HostedDevice : uint8_t { standardInput, standardOutput, printer, terminal };

// Standard input when it is not the console, read ahead in blocks (ReadAheadBlock) from a
// file, a byte per read from anything else.
class RedirectedInput {
public:
    virtual ReadResult read() = 0;
    // StandardHandles::readAhead, the same view at every call, which the input keeps up to date.
    virtual ReadAhead& readAhead() = 0;
    // Whether the next read may block, so that what was written must go out first.
    virtual bool readMayWait() const = 0;
    virtual SystemError failedWith() const = 0;  // the error of the last failed read

protected:
    ~RedirectedInput() = default;
};

// A RedirectedInput that reads a file ahead a block at a time and anything else a byte per
// read, so that nothing past the entry is taken from a pipe; the back end reads the system.
class ReadAheadInput : public RedirectedInput {
public:
    bool seekable() const { return seekable_; }
    ReadResult read() final {
        return seekable_ ? block_.takeOrFill([this] { return fill(); }) : readOneByte();
    }
    ReadAhead& readAhead() final { return block_.view(); }

protected:
    ~ReadAheadInput() = default;
    // The input is a file, its offset now at offset: it is read ahead from there on.
    void readAheadFrom(long long offset) {
        seekable_ = true;
        block_ = ReadAheadBlock(offset);
    }
    ReadAheadBlock& block() { return block_; }

private:
    virtual ReadResult fill() = 0;  // the next block into block(), from the system
    virtual ReadResult readOneByte() = 0;

    bool seekable_ = false;
    ReadAheadBlock block_;
};

// Standard output when it is not the console: the sink the output block is handed to.
class RedirectedOutput : public OutputSink {
public:
    virtual SystemError failedWith() const = 0;  // the error of the write that failed

protected:
    ~RedirectedOutput() = default;
};

class PrinterDevice {
public:
    virtual DeviceOutcome print(uint8_t byte) = 0;

protected:
    ~PrinterDevice() = default;
};

// Bytes for the console's standard output that no console writer formats (the beep).
class RawConsoleOutput {
public:
    virtual void raw(std::string_view bytes) = 0;

protected:
    ~RawConsoleOutput() = default;
};

// What the back end's system says of a failure.
class FailureWords {
public:
    // A failure without an error code: the back end takes what cut it short (a signal, a
    // control event) and says whether it has a reason of its own to name all the same.
    virtual bool failureWithoutError(HostedDevice device, DeviceCondition condition) = 0;
    // A reader that went away (a closed pipe): the run ends as filters end, naming nothing.
    virtual bool readerWentAway(SystemError error) const = 0;
    // The run's first failure with a reason: worded now, written at the end of the run.
    virtual void nameFailure(HostedDevice device, SystemError error) = 0;

protected:
    ~FailureWords() = default;
};

struct HostedDevices {
    bool inputIsConsole;
    bool outputIsConsole;
    RedirectedInput& input;
    RedirectedOutput& output;
    PrinterDevice& printer;
    Screen& screen;
    RawConsoleOutput& console;
    OutputBlock& block;
    FailureWords& words;
};

class HostedHandles final : public StandardHandles {
public:
    explicit HostedHandles(HostedDevices devices) : d_(devices), readAhead_(devices.input.readAhead()) {}

    bool isConsole(int handle) override { return handle == 0 ? d_.inputIsConsole : d_.outputIsConsole; }
    ReadResult readStandardInput() override;
    ReadAhead& readAhead() override { return readAhead_; }
    DeviceCondition writeOutputDevice(std::string_view bytes) override;
    DeviceCondition flushStandardOutput() override;
    DeviceCondition writePrinter(uint8_t byte) override {
        return noteFailure(HostedDevice::printer, d_.printer.print(byte));
    }

    // Any device's failure, the back end's own too (a terminal that fails): the first one
    // with a reason is the one named.
    DeviceCondition noteFailure(HostedDevice device, DeviceOutcome outcome);

private:
    HostedDevices d_;
    ReadAhead& readAhead_;
    bool named_ = false;
};

}  // namespace velmorique
