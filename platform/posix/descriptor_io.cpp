#include "platform/posix/descriptor_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/signals.h"

namespace velmorique {

DeviceCondition conditionOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS: return DeviceCondition::writeProtected;
        case ENXIO:
        case ENODEV: return DeviceCondition::unitNotRecognised;
        case EAGAIN: return DeviceCondition::characterDeviceNotReady;
        default: return DeviceCondition::other;
    }
}

int aboveStandardHandles(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

DeviceCondition writeAll(int fd, const char* data, std::size_t size, const Signals& signals) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        // A reader that never drains must not keep a terminating program from ending.
        if (written < 0 && errno == EINTR && signals.terminationPending()) return DeviceCondition::other;
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return conditionOf(errno);
        if (written == 0) return DeviceCondition::other;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return DeviceCondition::none;
}

}  // namespace velmorique
