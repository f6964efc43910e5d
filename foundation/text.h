#pragma once
// Text: a counted byte string of 0 to 32,767 bytes in code page 437.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorique {

class Text {
public:
    static constexpr std::size_t maxLength = 32767;

    Text() = default;
    Text(std::string_view bytes);  // raises 5 past the limit
    Text(const char* bytes) : Text(std::string_view(bytes)) {}

    // Replaces the contents, reusing the storage. Raises 5 past the limit, 14 when storage runs out.
    void assign(std::string_view bytes);

    std::size_t length() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    uint8_t operator[](std::size_t i) const { return static_cast<uint8_t>(bytes_[i]); }
    std::string_view view() const { return bytes_; }

    // a + b; the destination may be either operand. Raises 5 past the limit, 14 when storage runs out.
    static Text concat(const Text& a, const Text& b);

    bool operator==(const Text&) const = default;

private:
    std::string bytes_;
};

}  // namespace velmorique
