#include "platform/posix/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/descriptor_io.h"

namespace velmorique {

Printer::~Printer() {
    if (fd_ >= 0) close(fd_);
}

void Printer::open() {
    tried_ = true;
    if (!path_ || path_->empty()) return;
    // Non-blocking open, so a FIFO without a reader cannot hang the program.
    fd_ = aboveStandardHandles(::open(path_->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
    if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

DeviceCondition Printer::write(uint8_t byte) {
    if (!tried_) open();
    if (fd_ < 0) return DeviceCondition::characterDeviceNotReady;
    return writeAll(fd_, reinterpret_cast<const char*>(&byte), 1, signals_);
}

}  // namespace velmorique
