#pragma once
// A redirected standard input that is a file, read ahead a large block at a time. It counts
// what the program consumed, so that at the end the file's offset can be set just after the
// last byte taken and whoever reads the file next finds the rest.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/standard_handles.h"

namespace velmorique {

class ReadAheadBlock {
public:
    static constexpr std::size_t blockSize = 64 * 1024;

    explicit ReadAheadBlock(long long fileOffset = 0) : blockStart_(fileOffset) {}

    bool empty() const { return view_.next == view_.end; }
    uint8_t take() { return static_cast<uint8_t>(*view_.next++); }  // only when not empty()
    // What the block holds past the bytes consumed, for the core to read and consume from;
    // the block's own state, so nothing is left to take back from it.
    ReadAhead& view() { return view_; }
    // The file offset just after the last byte consumed.
    long long consumedOffset() const { return blockStart_ + (view_.next - storage_.get()); }

    // Storage for the next block, after every byte of this one; filled() says what came.
    char* nextBlock() {
        blockStart_ += view_.end - storage_.get();
        if (!storage_) storage_.reset(new char[blockSize]);  // left unzeroed: only bytes read are looked at
        view_ = {storage_.get(), storage_.get()};
        return storage_.get();
    }
    void filled(std::size_t count) { view_.end = storage_.get() + count; }

    // The next byte, reading the next block through fill() once every byte is taken; when
    // fill() brings none (the end, an interruption, a failure), what it says is the answer.
    template <class Fill>
    ReadResult takeOrFill(Fill&& fill) {
        if (empty()) {
            const ReadResult filled = fill();
            if (filled.kind != ReadResult::Kind::byte) return filled;
        }
        return {ReadResult::Kind::byte, take()};
    }

private:
    long long blockStart_;  // file offset of the block's first byte
    // Allocated at the first block and kept: a move leaves the bytes, and the view into them,
    // where they are.
    std::unique_ptr<char[]> storage_;
    ReadAhead view_;  // from the first byte not consumed to the end of what was read
};

}  // namespace velmorique
