#pragma once
// A redirected standard input that is a file, read ahead a large block at a time. It counts
// what the program consumed, so that at the end the file's offset can be set just after the
// last byte taken and whoever reads the file next finds the rest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/standard_handles.h"

namespace velmorique {

class ReadAheadBlock {
public:
    static constexpr std::size_t blockSize = 64 * 1024;

    explicit ReadAheadBlock(long long fileOffset = 0) : blockStart_(fileOffset) {}

    bool empty() const { return position_ >= bytes_.size(); }
    uint8_t take() { return static_cast<uint8_t>(bytes_[position_++]); }  // only when not empty()
    // What the block holds past the bytes consumed (never more than it holds).
    std::string_view buffered() const { return {bytes_.data() + position_, bytes_.size() - position_}; }
    void consume(std::size_t count) { position_ += count; }
    // The file offset just after the last byte consumed.
    long long consumedOffset() const { return blockStart_ + static_cast<long long>(position_); }

    // Storage for the next block, after every byte of this one; filled() says what came.
    char* nextBlock() {
        blockStart_ += static_cast<long long>(bytes_.size());
        bytes_.resize(blockSize);
        position_ = 0;
        return bytes_.data();
    }
    void filled(std::size_t count) { bytes_.resize(count); }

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
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace velmorique
