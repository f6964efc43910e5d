/*
 * Keeps a text's bytes inside the object until they need more room, then in a heap block that the
 * object owns. bytes_ points at the storage in use, so joining and copying need not ask which it
 * is. capacity_ is one less than the room, and growing moves that extra byte along.
 */
#include "foundation/text.h"

#include <algorithm>
#include <new>

#include "foundation/errors.h"

namespace velmorique {

Text::Text(Text&& other) noexcept { takeBytesOf(other); }

Text& Text::operator=(const Text& other) {
    if (this != &other) assign(other.view());
    return *this;
}

Text& Text::operator=(Text&& other) noexcept {
    if (this != &other) takeBytesOf(other);
    return *this;
}

// Heap storage changes hands; inline bytes are copied (they fit: capacity only grows).
void Text::takeBytesOf(Text& other) noexcept {
    if (other.heap_) {
        heap_ = std::move(other.heap_);
        bytes_ = heap_.get();
        capacity_ = other.capacity_;
        // Back on its inline room, other stays usable as an empty text.
        other.bytes_ = other.inline_;
        other.capacity_ = inlineRoom - 1;
    } else {
        moveBytes(bytes_, other.inline_, other.length_);
    }
    setLength(other.length_);
    other.setLength(0);
}

void Text::grow(std::size_t length) {
    if (length > maxLength) raiseError(error::illegalFunctionCall);
    if (length <= capacity_) return;
    // Doubles the room, within length and maxLength; the check above keeps those bounds in the
    // order clamp requires.
    const std::size_t capacity = std::clamp<std::size_t>(2 * capacity_, length, maxLength);
    std::unique_ptr<char[]> grown;
    try {
        grown.reset(new char[capacity + 1]);
    } catch (const std::bad_alloc&) {
        raiseError(error::outOfStringSpace);
    }
    // The bytes move before heap_ is replaced, because that frees the block they may be in.
    moveBytes(grown.get(), bytes_, length_ + 1u);
    heap_ = std::move(grown);
    bytes_ = heap_.get();
    capacity_ = static_cast<uint16_t>(capacity);
}

void Text::assignConcat(const Text& a, const Text& b) {
    const std::size_t aLength = a.length_, bLength = b.length_;
    if (aLength + bLength > capacity_) grow(aLength + bLength);  // the only step that can fail
    if (this == &b) {
        // The old bytes move behind the prefix; a prefix that is this text too follows them.
        moveBytes(bytes_ + aLength, bytes_, bLength);
        // With AB before this text CD, the bytes are first moved to offset 2, then AB fills the
        // front: ABCD.
        moveBytes(bytes_, this == &a ? bytes_ + aLength : a.bytes_, aLength);
    } else {
        // When this text is the prefix, its bytes are in place already and only b is added.
        if (this != &a) moveBytes(bytes_, a.bytes_, aLength);
        moveBytes(bytes_ + aLength, b.bytes_, bLength);
    }
    setLength(aLength + bLength);
}

}  // namespace velmorique
