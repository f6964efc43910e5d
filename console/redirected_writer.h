#pragma once
// The console's writer on a standard output that is not the console: bytes into the output
// block, line ends as CR LF, the column counted as the fit rule counts it. A full block is
// handed over at once, so a failing output stops at the same byte however the text came.
#include <cstdint>
#include <string_view>

#include "console/console_state.h"
#include "platform/output_block.h"
#include "platform/standard_handles.h"

namespace velmorique {

class RedirectedWriter {
public:
    RedirectedWriter(OutputPosition& position, OutputBlock& block, StandardHandles& handles)
        : position_(position), block_(block), handles_(handles) {}

    void putChar(uint8_t c) {
        advanceFileColumn(c);
        if (c == '\r' || c == '\n') append('\r');
        append(c == '\r' ? '\n' : static_cast<char>(c));
    }
    // The same bytes and columns as putChar of each byte.
    void putText(std::string_view text);
    // Bytes as they are: no line-end translation, no column.
    void writeBytes(std::string_view bytes) {
        for (const char byte : bytes) append(byte);
    }
    // Hands the block to the system; raises the device error of a failure.
    void flush();

private:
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
