#pragma once
// The character-cell screen: cells of a code page 437 byte and an attribute, 1-based rows
// and columns, a cursor with a shape. What the console changes reaches the display when the
// console ends its operation with flush().
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmorique {

// Scan lines of the hardware cursor; first > last is the hidden shape. The default shape
// stands for the one the display had before the program.
struct CursorShape {
    uint8_t firstLine = 6;
    uint8_t lastLine = 7;
    bool hidden() const { return firstLine > lastLine; }
    bool operator==(const CursorShape&) const = default;
};

inline constexpr CursorShape hiddenCursor{0x20, 0};

// A cell's attribute byte, laid out as the PC's colour adapter reads it: the foreground in
// bits 0 to 3 (8 to 15 the bright colours), the background in bits 4 to 6, blink in bit 7.
// The screen carries the byte as it is; the console builds it here and every renderer takes
// it apart here (the page's script, platform/web/page/script/screen.js, mirrors the layout).
struct Attribute {
    uint8_t byte;

    static constexpr uint8_t blinkBit = 0x80;
    static constexpr Attribute of(int foreground, int background, bool blink) {
        return {static_cast<uint8_t>((foreground & 15) | ((background & 7) << 4) | (blink ? blinkBit : 0))};
    }
    constexpr int foreground() const { return byte & 15; }
    constexpr int background() const { return (byte >> 4) & 7; }
    constexpr bool blinks() const { return (byte & blinkBit) != 0; }
};

struct ScreenSize {
    uint8_t rows;
    uint8_t columns;
    bool operator==(const ScreenSize&) const = default;
};

struct CursorPosition {
    uint8_t row;
    uint8_t column;
    bool operator==(const CursorPosition&) const = default;
};

class Screen {
public:
    virtual ScreenSize size() = 0;
    // Where the cursor stood before the program; asked only when the screen is first used.
    virtual CursorPosition cursorAtStart() = 0;

    virtual void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                            uint8_t attribute) = 0;
    // Rows top..bottom move up one; bottom becomes blanks in attribute.
    virtual void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) = 0;
    virtual void placeCursor(uint8_t row, uint8_t column) = 0;
    virtual void setCursorShape(CursorShape shape) = 0;
    // A new size, once the display changed size since the last call.
    virtual std::optional<ScreenSize> takeResize() = 0;
    // The rows the display cut from its top at the size takeResize last gave, as a terminal
    // does that keeps the cursor's row in view: what was on row r is on row r - cut now.
    virtual uint8_t rowsCutAtResize() const { return 0; }
    // Ends a console operation: the display shows what it changed, the cursor as it is now.
    virtual void flush() = 0;

protected:
    ~Screen() = default;
};

}  // namespace velmorique
