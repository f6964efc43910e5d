/*
 * Builds texts within maxLength, turning a length beyond it or a failed allocation into a numbered
 * error. Joining makes a new text and leaves both operands unchanged.
 */
#include "converter/text.h"

#include <new>

#include "converter/errors.h"

namespace velmorique {

namespace {
std::string copyBytes(std::string_view bytes) {
    if (bytes.size() > Text::maxLength) raiseError(error::illegalFunctionCall);
    try {
        return std::string(bytes);
    } catch (const std::bad_alloc&) {
        raiseError(error::outOfStringSpace);
    }
}
}  // namespace

Text::Text(std::string_view bytes) : bytes_(copyBytes(bytes)) {}

Text Text::concat(const Text& a, const Text& b) {
    if (a.length() + b.length() > maxLength) raiseError(error::illegalFunctionCall);
    Text result;
    try {
        // Both appends fit the reserved room, so only this step can run out of memory.
        result.bytes_.reserve(a.length() + b.length());
        result.bytes_.append(a.bytes_).append(b.bytes_);
    } catch (const std::bad_alloc&) {
        raiseError(error::outOfStringSpace);
    }
    return result;
}

}  // namespace velmorique
