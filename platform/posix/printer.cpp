#include "platform/posix/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/quoted_name.h"

namespace velmorique {

Printer::~Printer() {
    if (fd_ >= 0) close(fd_);
}

void Printer::open() {
    tried_ = true;
    if (!configured()) return;
    // Non-blocking open, so a FIFO without a reader cannot hang the program.
    fd_ = aboveStandardHandles(::open(path_->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
    if (fd_ >= 0)
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    else
        openError_ = errno;
}

DeviceOutcome Printer::print(uint8_t byte) {
    if (!tried_) open();
    if (fd_ < 0) return {DeviceCondition::characterDeviceNotReady, static_cast<SystemError>(openError_)};
    // A printer whose reader stalls is a stalled pipe too: an interrupt ends the run.
    const Destination printer{.fd = fd_, .interruptEnds = true};
    const IoResult written = writeAll(printer, std::string_view(reinterpret_cast<const char*>(&byte), 1), signals_);
    return {written.condition, static_cast<SystemError>(written.error)};
}

std::string Printer::name() const { return configured() ? "printer " + quotedName(*path_) : "printer"; }

}  // namespace velmorique
