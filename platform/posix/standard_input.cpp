#include "platform/posix/standard_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/quoted_name.h"
#include "platform/posix/signals.h"

namespace velmorique {

namespace {

// The path the system knows standard input by, where it tells one.
std::optional<std::string> standardInputPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/fd/0", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return std::nullopt;
    return std::string(path, static_cast<std::size_t>(length));
}

// fstat of a handle. Where the system has it, asked as fstatat of the handle itself, which
// is what the C library's fstat asks too, but with an empty path of the program's own: the
// library's lies on a page of its read-only data that a short run would touch for nothing
// else, a page fault at every start.
bool statOf(int fd, struct stat& info) {
#ifdef AT_EMPTY_PATH
    static constexpr char theHandleItself[] = "";
    return fstatat(fd, theHandleItself, &info, AT_EMPTY_PATH) == 0;
#else
    return fstat(fd, &info) == 0;
#endif
}

}  // namespace

StandardHandleKinds standardHandleKinds() {
    struct stat in {
    }, out{};
    const bool inKnown = statOf(0, in);
    const bool outKnown = statOf(1, out);
    StandardHandleKinds kinds;
    kinds.inputIsTerminal = inKnown && S_ISCHR(in.st_mode) && isatty(0) == 1;
    kinds.outputIsTerminal = outKnown && S_ISCHR(out.st_mode) && isatty(1) == 1;
    kinds.inputIsRegularFile = inKnown && S_ISREG(in.st_mode);
    kinds.inputFileIsOutput =
        kinds.inputIsRegularFile && outKnown && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    return kinds;
}

std::string standardInputName() {
    const std::optional<std::string> path = standardInputPath();
    return path ? quotedName(*path) : "standard input";
}

StandardInput::StandardInput(bool console, bool regularFile, Signals& signals) : signals_(signals) {
    if (console || !regularFile) return;
    const off_t at = lseek(0, 0, SEEK_CUR);
    if (at < 0) return;
    readAheadFrom(at);
}

bool StandardInput::readable() const {
    pollfd p{0, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

void StandardInput::giveBackUnconsumed() {
    if (seekable()) lseek(0, static_cast<off_t>(block().consumedOffset()), SEEK_SET);
}

bool StandardInput::retryAfter(int error) {
    if (error == EAGAIN || error == EWOULDBLOCK) return awaitReadable(0, signals_);
    return !signals_.terminationPending() && !signals_.interruptPending();
}

ReadResult StandardInput::failure(int error) {
    error_ = error;
    return {ReadResult::Kind::failure, 0, conditionOf(error)};
}

ReadResult StandardInput::fill() {
    char* const into = block().nextBlock();
    for (;;) {
        const ssize_t got = ::read(0, into, ReadAheadBlock::blockSize);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (retryAfter(errno)) continue;
            block().filled(0);
            return {ReadResult::Kind::interrupted};
        }
        if (got < 0) {
            block().filled(0);
            return failure(errno);
        }
        block().filled(static_cast<std::size_t>(got));
        if (got == 0) return {ReadResult::Kind::endOfInput};
        return {ReadResult::Kind::byte};
    }
}

ReadResult StandardInput::readOneByte() {
    for (;;) {
        uint8_t byte = 0;
        const ssize_t got = ::read(0, &byte, 1);
        if (got == 1) return {ReadResult::Kind::byte, byte};
        if (got == 0) return {ReadResult::Kind::endOfInput};
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return failure(errno);
        if (!retryAfter(errno)) return {ReadResult::Kind::interrupted};
    }
}

}  // namespace velmorique
