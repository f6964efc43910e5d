#include "console/redirected_writer.h"

#include "foundation/bytes.h"
#include "foundation/errors.h"

namespace velmorique {

// The one fast way here: a text without a tab or a line-end byte (all below 14) that fits the
// block's room goes in as it is. It is exact because putChar of each of its bytes writes that
// byte unchanged and adds one to the column, and since the block does not fill before its last
// byte, no hand-over (and so no failure) falls between them.
void RedirectedWriter::putText(std::string_view text) {
    if (text.empty()) return;
    if (text.size() <= block_.room() && firstByteBelow(text.data(), text.size(), 14) == text.size()) {
        position_.fileColumn = static_cast<uint8_t>(position_.fileColumn + text.size());
        if (block_.appendFitting(text)) flush();
        return;
    }
    putEachChar(text);
}

void RedirectedWriter::putEachChar(std::string_view text) {
    for (const char c : text) putChar(static_cast<uint8_t>(c));
}

void RedirectedWriter::flush() {
    const DeviceCondition failed = handles_.flushStandardOutput();
    if (failed != DeviceCondition::none) raiseError(deviceError(failed));
}

}  // namespace velmorique
