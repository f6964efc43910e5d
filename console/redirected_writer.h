#pragma once
// The console's writer on a standard output that is not the console: bytes into the output
// block, line ends as CR LF, the column counted as the fit rule counts it. A full block is
// handed over at once, so a failing output stops at the same byte however the text came.
#include <cstdint>
#include <string_view>

#include "console/console_state.h"
#include "foundation/bytes.h"
#include "platform/output_block.h"
#include "platform/standard_handles.h"

namespace velmorique {

class RedirectedWriter {
public:
    RedirectedWriter(OutputPosition& position, OutputBlock& block, StandardHandles& handles)
        : position_(position), block_(block), handles_(handles) {}

    // putText(text) for a text its caller knows to hold no byte below 14: when it fits the
    // block's room it goes in as putText's whole-text way puts it, without the scan that
    // finds what the caller already knows.
    void putPlainText(std::string_view text) {
        if (text.size() > block_.room()) return putText(text);
        position_.fileColumn = static_cast<uint8_t>(position_.fileColumn + text.size());
        if (block_.appendFitting(text)) flush();
    }

    void putChar(uint8_t c) {
        advanceFileColumn(c);
        if (c == '\r' || c == '\n') append('\r');
        append(c == '\r' ? '\n' : static_cast<char>(c));
    }
    // The same bytes and columns as putChar of each byte.
    void putText(std::string_view text);
    // putChar('\r'): CR LF, in one append when the block has room for both, so that a
    // hand-over falls after the LF either way.
    void putLineEnd() {
        if (block_.room() < 2) return putChar('\r');
        position_.fileColumn = 1;
        if (block_.appendFitting(lineEndsOf(1))) flush();
    }
    // putText(text), then putLineEnd() count times (1 or 2), for a text its caller knows to
    // hold no byte that putChar changes or counts apart (below 14): in one append when all
    // of it fits the block's room with more than spare bytes left. Then no hand-over, and so
    // no failure, falls among those bytes, nor at the last of them when spare is 1, and what
    // the writer leaves is what the bytes one by one leave, each going in unchanged and
    // counted one column. Returns false, having written nothing, if not.
    bool putPlainTextAndLineEnds(std::string_view text, std::size_t count, std::size_t spare) {
        const std::size_t size = text.size() + 2 * count;
        if (size + spare > block_.room()) return false;
        position_.fileColumn = 1;
        if (block_.appendFitting(text, lineEndsOf(count))) flush();
        return true;
    }
    // Bytes as they are: no line-end translation, no column.
    void writeBytes(std::string_view bytes) {
        for (const char byte : bytes) append(byte);
    }
    // Hands the block to the system; raises the device error of a failure.
    void flush();

private:
    static constexpr std::string_view lineEnds = "\r\n\r\n";
    // count (1 or 2) CR LF pairs, without substr's test of a position that is always in range.
    static std::string_view lineEndsOf(std::size_t count) { return {lineEnds.data(), 2 * count}; }

    void append(char byte) {
        if (block_.append(byte)) flush();
    }
    void advanceFileColumn(uint8_t c) {
        if (c == '\t')
            position_.fileColumn = static_cast<uint8_t>(((position_.fileColumn - 1) / 8 + 1) * 8 + 1);
        else if (c >= 10 && c <= 13)
            position_.fileColumn = 1;
        else
            ++position_.fileColumn;
    }
    // One at a time, out of putText, so its common case keeps a short entry and exit.
    [[gnu::noinline]] void putEachChar(std::string_view text);

    OutputPosition& position_;
    OutputBlock& block_;
    StandardHandles& handles_;
};

}  // namespace velmorique
