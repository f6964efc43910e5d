#pragma once
// Text: a counted byte string of 0 to 32,767 bytes in code page 437.
//
// Contents of up to 39 bytes, or no longer than any the text has held, take no new
// storage, so giving a text such contents cannot fail. A zero byte always stands behind
// the last byte (terminated()).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/bytes.h"

namespace velmorique {

class Text {
public:
    static constexpr std::size_t maxLength = 32767;

    Text() noexcept { inline_[0] = 0; }
    Text(std::string_view bytes) { assign(bytes); }  // raises 5 past the limit, 14 without storage
    Text(const char* bytes) : Text(std::string_view(bytes)) {}
    Text(const Text& other) : Text(other.view()) {}
    Text(Text&& other) noexcept;
    Text& operator=(const Text& other);
    Text& operator=(Text&& other) noexcept;
    ~Text() = default;

    // Replaces the contents in this text's own storage. Raises 5 past the limit, 14 when
    // storage runs out; then nothing has changed.
    void assign(std::string_view bytes) { assignMoving<moveBytes>(bytes); }
    // As assign, the move always in line: for a text given on every entry, mostly short.
    [[gnu::always_inline]] void assignInLine(std::string_view bytes) { assignMoving<moveBytesInLine>(bytes); }
    // This text becomes a + b, in its own storage; either operand may be this text itself.
    // Raises as assign does.
    void assignConcat(const Text& a, const Text& b);
    // Empties the text and keeps its storage for the next contents.
    void clear() noexcept { setLength(0); }

    std::size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    uint8_t operator[](std::size_t i) const { return static_cast<uint8_t>(bytes_[i]); }
    std::string_view view() const { return {bytes_, length_}; }
    // The bytes with the zero byte behind them.
    const char* terminated() const { return bytes_; }

    bool operator==(const Text& other) const { return view() == other.view(); }

private:
    static constexpr std::size_t inlineRoom = 40;  // bytes, the zero behind them included

    // Room for length bytes and the zero behind them, keeping the bytes; raises 5 past the
    // limit, 14 without storage.
    void grow(std::size_t length);
    template <void (*move)(char*, const char*, std::size_t)>
    [[gnu::always_inline]] void assignMoving(std::string_view bytes) {
        // The capacity is never below the text's own storage, so a length known to fit that
        // needs no test of it.
        if (bytes.size() > inlineRoom - 1 && bytes.size() > capacity_) [[unlikely]] {
            grow(bytes.size());
        }
        char* const to = bytes_;  // read once: the move's stores could be to it, for all the compiler knows
        move(to, bytes.data(), bytes.size());
        length_ = static_cast<uint16_t>(bytes.size());
        to[bytes.size()] = 0;
    }
    void takeBytesOf(Text& other) noexcept;
    void setLength(std::size_t length) noexcept {
        length_ = static_cast<uint16_t>(length);
        bytes_[length] = 0;
    }

    std::unique_ptr<char[]> heap_;  // the bytes once they outgrow inline_
    char* bytes_ = inline_;         // inline_ or the heap's
    uint16_t length_ = 0;
    uint16_t capacity_ = inlineRoom - 1;  // bytes, not counting the zero behind them
    char inline_[inlineRoom];
};

}  // namespace velmorique
