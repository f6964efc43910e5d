#pragma once
// Standard input when it is not the console. A seekable file is read in large blocks and
// left, at the end, just after the last byte consumed; anything else is read one byte per
// read, so nothing beyond the entry is taken from a pipe.
#include <string>
#include <string_view>

#include "platform/standard_handles.h"

namespace velmorique {

class Signals;

class StandardInput {
public:
    StandardInput(bool console, Signals& signals);

    bool seekable() const { return seekable_; }
    // Whether a read would return at once (a byte, the end, or a failure) rather than wait.
    bool readable() const;
    ReadResult read();
    int failedWith() const { return error_; }  // the errno of the last failed read
    // What the block holds past the bytes consumed (never more than it holds).
    std::string_view buffered() const { return {block_.data() + position_, block_.size() - position_}; }
    void consume(std::size_t count) { position_ += count; }
    // Sets the file offset just after the bytes consumed, for whoever reads on.
    void giveBackUnconsumed();

private:
    ReadResult fill();
    ReadResult readOneByte();
    // A read that found nothing (EINTR, or EAGAIN on a descriptor inherited non-blocking):
    // whether to try again, after waiting for data, or give the main flow its signal.
    bool retryAfter(int error);
    ReadResult failure(int error);

    Signals& signals_;
    int error_ = 0;
    bool seekable_ = false;
    long long blockStart_ = 0;  // file offset of block_[0]
    std::string block_;
    std::size_t position_ = 0;
};

}  // namespace velmorique
