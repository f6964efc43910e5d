#pragma once
// The bytes for a standard output that is not the console, gathered and handed to the
// system a block at a time. The console appends to it; the back end that owns the device
// hands it over when it is full, before anything may wait, and at the end.
#include <cstddef>
#include <memory>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/errors.h"

namespace velmorique {

// Where a block's bytes go: the device behind a redirected standard output.
class OutputSink {
public:
    // Writes every byte, or reports the condition that stopped it.
    virtual DeviceCondition write(std::string_view bytes) = 0;

protected:
    ~OutputSink() = default;
};

class OutputBlock {
public:
    // The storage is left as it comes: only bytes appended are ever read, so zeroing 64 KiB
    // at every start would buy nothing.
    explicit OutputBlock(std::size_t capacity)
        : storage_(new char[capacity > 0 ? capacity : 1]),
          begin_(storage_.get()),
          used_(begin_),
          end_(begin_ + (capacity > 0 ? capacity : 1)) {}
    OutputBlock(const OutputBlock&) = delete;
    OutputBlock& operator=(const OutputBlock&) = delete;

    std::size_t room() const { return static_cast<std::size_t>(end_ - used_); }
    bool full() const { return used_ == end_; }
    std::string_view bytes() const { return {begin_, static_cast<std::size_t>(used_ - begin_)}; }

    // Appends one byte; true once the block is full and must be handed over.
    bool append(char byte) {
        *used_++ = byte;
        return used_ == end_;
    }
    // Appends bytes that fit its room; true once the block is full. In line wherever it is
    // called, so that the move is too.
    [[gnu::always_inline]] bool appendFitting(std::string_view bytes) { return appendFitting(bytes, {}); }
    // Appends two runs of bytes that fit its room together; true once the block is full. The
    // place is read once: the moves' stores could be to any byte, the block's own pointers
    // included, for all the compiler knows, so each later use would read it again.
    [[gnu::always_inline]] bool appendFitting(std::string_view first, std::string_view second) {
        char* const at = used_;
        moveBytesInLine(at, first.data(), first.size());
        moveBytesInLine(at + first.size(), second.data(), second.size());
        used_ = at + first.size() + second.size();
        return used_ == end_;
    }

    // Writes the bytes to the sink and empties the block. The first failure stays: every
    // later hand-over reports it and writes nothing, so a broken output stops where it broke.
    DeviceCondition handOver(OutputSink& sink) {
        if (failure_ == DeviceCondition::none && used_ != begin_) failure_ = sink.write(bytes());
        used_ = begin_;
        return failure_;
    }
    DeviceCondition failure() const { return failure_; }
    // Appends the bytes, handing the block over each time it fills; then the first failure.
    DeviceCondition write(std::string_view bytes, OutputSink& sink) {
        for (const char byte : bytes)
            if (append(byte)) handOver(sink);
        return failure_;
    }

private:
    std::unique_ptr<char[]> storage_;
    char* begin_;
    char* used_;
    char* end_;
    DeviceCondition failure_ = DeviceCondition::none;
};

}  // namespace velmorique
