#pragma once
// The standard printer device: the file named by VELMORIQUE_PRINTER (a file, FIFO or
// device), opened for appending at the first echoed byte and written byte by byte.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/errors.h"
#include "platform/posix/descriptor_io.h"
#include "platform/shared/hosted_handles.h"

namespace velmorique {

class Signals;

class Printer final : public PrinterDevice {
public:
    Printer(std::optional<std::string> path, Signals& signals) : path_(std::move(path)), signals_(signals) {}
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Without a path, or one that does not open, the printer is not ready.
    DeviceOutcome print(uint8_t byte) override;
    // The printer as a failure report names it: with its file, when it has one.
    std::string name() const;
    bool configured() const { return path_ && !path_->empty(); }

private:
    void open();

    std::optional<std::string> path_;
    Signals& signals_;
    int fd_ = -1;
    int openError_ = 0;
    bool tried_ = false;
};

}  // namespace velmorique
