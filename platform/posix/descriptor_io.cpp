#include "platform/posix/descriptor_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/posix/signals.h"

namespace velmorique {

namespace {

const IoResult abandoned{DeviceCondition::other, 0};

// Whether fd takes bytes before the deadline (an error or a hang-up counts: the write
// then tells what it is).
bool writableBefore(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLOUT, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

bool tryAgainLater(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// A write that had to wait was cut short by a signal.
void noteInterruptedWait(const Destination& to, Signals& signals) {
    if (to.interruptEnds && signals.interruptPending()) signals.endOnInterrupt();
}

void awaitWritable(const Destination& to, Signals& signals) {
    pollfd p{to.fd, POLLOUT, 0};
    if (poll(&p, 1, -1) < 0) noteInterruptedWait(to, signals);
}

// The last bytes of a terminating run: they go out as long as the device takes them
// before the deadline. Without a quiet descriptor a pipe gets no more than it takes at once,
// so the write itself never blocks.
IoResult writeLastBytes(const Destination& to, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
    const bool quiet = to.quietFd >= 0;
    const int fd = quiet ? to.quietFd : to.fd;
    while (!bytes.empty()) {
        if (!writableBefore(fd, deadline)) return abandoned;
        const std::size_t chunk = quiet ? bytes.size() : std::min<std::size_t>(bytes.size(), PIPE_BUF);
        const ssize_t written = write(fd, bytes.data(), chunk);
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && (errno == EINTR || tryAgainLater(errno))) continue;
        return {conditionOf(written < 0 ? errno : EIO), written < 0 ? errno : EIO};
    }
    return {};
}

}  // namespace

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

IoResult writeAll(const Destination& to, std::string_view bytes, Signals& signals) {
    while (!bytes.empty()) {
        // A reader that never drains must not keep a terminating program from ending.
        if (signals.terminationPending()) return writeLastBytes(to, bytes, signals.lastBytesDeadline());
        const ssize_t written = write(to.fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            if (!bytes.empty()) noteInterruptedWait(to, signals);
        } else if (written < 0 && errno == EINTR) {
            noteInterruptedWait(to, signals);
        } else if (written < 0 && tryAgainLater(errno)) {
            awaitWritable(to, signals);  // inherited non-blocking: wait, never lose the bytes
        } else {
            const int error = written < 0 ? errno : EIO;
            return {conditionOf(error), error};
        }
    }
    return {};
}

bool awaitReadable(int fd, Signals& signals) {
    for (;;) {
        if (signals.terminationPending() || signals.interruptPending()) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, -1) >= 0) return true;
    }
}

}  // namespace velmorique
