#include "foundation/text.h"

#include <new>

#include "foundation/errors.h"

namespace velmorique {

Text::Text(std::string_view bytes) { assign(bytes); }

void Text::assign(std::string_view bytes) {
    if (bytes.size() > maxLength) raiseError(error::illegalFunctionCall);
    try {
        bytes_.assign(bytes);
    } catch (const std::bad_alloc&) {
        raiseError(error::outOfStringSpace);
    }
}

Text Text::concat(const Text& a, const Text& b) {
    if (a.length() + b.length() > maxLength) raiseError(error::illegalFunctionCall);
    Text result;
    try {
        result.bytes_.resize(a.length() + b.length());
    } catch (const std::bad_alloc&) {
        raiseError(error::outOfStringSpace);
    }
    // Copied after the sizing, so a destination that is an operand reads its old bytes.
    a.bytes_.copy(result.bytes_.data(), a.length());
    b.bytes_.copy(result.bytes_.data() + a.length(), b.length());
    return result;
}

}  // namespace velmorique
