#pragma once
// The standard handles when they are not the console, and the printer: bytes read and
// written as they are (CR LF untouched), the system's failures as the console's device
// conditions. A seekable file is read in large blocks and left, at the end, just after the
// last byte consumed; a pipe or a device is read a byte per read, so nothing beyond the
// entry is taken from it.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/output_block.h"
#include "platform/shared/hosted_handles.h"
#include "platform/standard_handles.h"

namespace velmorique {

class ControlEvents;

struct IoResult {
    DeviceCondition condition = DeviceCondition::none;
    uint32_t error = 0;  // the system's error code of a failure; 0 when a control event cut it short
    bool failed() const { return condition != DeviceCondition::none; }
};

// Writes every byte to the handle, or tells what stopped it.
IoResult writeAll(HANDLE handle, std::string_view bytes, ControlEvents& events);

// The system's text for an error code, without its line end.
std::wstring errorText(uint32_t error);

class HandleInput final : public ReadAheadInput {
public:
    HandleInput(HANDLE handle, bool console, ControlEvents& events);

    bool readMayWait() const override { return !seekable(); }
    SystemError failedWith() const override { return error_; }
    // Sets the file pointer just after the bytes consumed, for whoever reads on.
    void giveBackUnconsumed();

private:
    ReadResult fill() override;
    ReadResult readOneByte() override;
    ReadResult afterFailedRead();

    HANDLE handle_;
    ControlEvents& events_;
    uint32_t error_ = 0;
};

class HandleOutput final : public RedirectedOutput {
public:
    HandleOutput(HANDLE handle, ControlEvents& events) : handle_(handle), events_(events) {}

    DeviceCondition write(std::string_view bytes) override;
    SystemError failedWith() const override { return result_.error; }

private:
    HANDLE handle_;
    ControlEvents& events_;
    IoResult result_;
};

// The standard printer device: the file named by VELMORIQUE_PRINTER, else PRN, opened at
// the first echoed byte and written byte by byte.
class Printer final : public PrinterDevice {
public:
    Printer(std::optional<std::wstring> path, ControlEvents& events) : path_(std::move(path)), events_(events) {}
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // A printer that does not open is not ready.
    DeviceOutcome print(uint8_t byte) override;
    std::wstring name() const;  // as a failure report names it

private:
    void open();

    std::optional<std::wstring> path_;
    ControlEvents& events_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    uint32_t openError_ = 0;
    bool tried_ = false;
};

}  // namespace velmorique
