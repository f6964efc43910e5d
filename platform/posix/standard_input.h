#pragma once
// Standard input when it is not the console. A seekable file is read in large blocks and
// left, at the end, just after the last byte consumed; anything else is read one byte per
// read, so nothing beyond the entry is taken from a pipe.
#include <optional>
#include <string>
#include <string_view>

#include "platform/shared/hosted_handles.h"
#include "platform/standard_handles.h"

namespace velmorique {

class Signals;

// What a start needs to know of standard input and output, found with one fstat of each:
// only a character device is asked whether it is a terminal, since no other kind can be.
struct StandardHandleKinds {
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    bool inputIsRegularFile = false;
    // One regular file as both (one device and inode): read while it is written, it would
    // lose the entries not yet read and feed the program its own output.
    bool inputFileIsOutput = false;
};
StandardHandleKinds standardHandleKinds();

// Standard input's file as messages quote names.
std::string standardInputName();

class StandardInput final : public ReadAheadInput {
public:
    // A regular file is read ahead; anything else, and the console, is not.
    StandardInput(bool console, bool regularFile, Signals& signals);

    // Whether a read would return at once (a byte, the end, or a failure) rather than wait.
    bool readable() const;
    bool readMayWait() const override { return !seekable() && !readable(); }
    SystemError failedWith() const override { return static_cast<SystemError>(error_); }
    // Sets the file offset just after the bytes consumed, for whoever reads on.
    void giveBackUnconsumed();

private:
    ReadResult fill() override;
    ReadResult readOneByte() override;
    // A read that found nothing (EINTR, or EAGAIN on a descriptor inherited non-blocking):
    // whether to try again, after waiting for data, or give the main flow its signal.
    bool retryAfter(int error);
    ReadResult failure(int error);

    Signals& signals_;
    int error_ = 0;
};

}  // namespace velmorique
