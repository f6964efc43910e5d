#pragma once
// The standard printer device: the file named by VELMORIQUE_PRINTER (a file, FIFO or
// device), opened for appending at the first echoed byte and written byte by byte.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace velmorique {

class Signals;

class Printer {
public:
    Printer(std::optional<std::string> path, const Signals& signals) : path_(std::move(path)), signals_(signals) {}
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Without a path, or one that does not open, the printer is not ready.
    DeviceCondition write(uint8_t byte);

private:
    void open();

    std::optional<std::string> path_;
    const Signals& signals_;
    int fd_ = -1;
    bool tried_ = false;
};

}  // namespace velmorique
