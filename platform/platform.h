#pragma once
// The services the converter and the console call on the machine, and nothing else.
// Two back ends implement it: posix/ (a Unix terminal and file handles) and sim/ (an
// in-memory PC for tests). The core never includes a system header.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/attention.h"

namespace velmorique {

using Bytes = std::string;

struct DosVersion {
    uint8_t major = 5;
    uint8_t minor = 0;
};

enum class AdapterClass : uint8_t { monochrome, cga, ega, vga, terminal };

// Scan lines of the hardware cursor; first > last is the hidden shape.
struct CursorShape {
    uint8_t firstLine = 6;
    uint8_t lastLine = 7;
    bool hidden() const { return firstLine > lastLine; }
    bool operator==(const CursorShape&) const = default;
};

struct VideoState {
    uint8_t mode = 3;
    bool textMode = true;
    uint8_t columns = 80;
    uint8_t rows = 25;
    uint8_t page = 0;
    uint8_t cursorRow = 1;  // 1-based
    uint8_t cursorColumn = 1;
    CursorShape cursorShape{};
    AdapterClass adapter = AdapterClass::vga;
    bool monochromeDisplay = false;
};

struct ScreenSize {
    uint8_t rows;
    uint8_t columns;
};

// What the operating system reports for a failed device write or read.
enum class DeviceCondition : uint8_t {
    none,
    sharingViolation,
    writeProtected,
    unitNotRecognised,
    outOfPaper,
    writeFault,
    characterDeviceNotReady,
    driveNotReady,
    mediumNotRecognised,
    other,
};

struct ReadResult {
    enum class Kind : uint8_t { byte, endOfInput, failure, interrupted } kind;
    uint8_t byte = 0;
    DeviceCondition condition = DeviceCondition::none;
};

// A key as the BIOS delivers it: character code and scan code.
struct BiosKey {
    uint8_t character = 0;
    uint8_t scanCode = 0;
    bool operator==(const BiosKey&) const = default;
};

// Make codes of the keys the keyboard watch cares about.
namespace makeCode {
inline constexpr uint8_t ctrl = 0x1D;
inline constexpr uint8_t leftShift = 0x2A;
inline constexpr uint8_t rightShift = 0x36;
inline constexpr uint8_t printScreen = 0x37;
inline constexpr uint8_t alt = 0x38;
inline constexpr uint8_t capsLock = 0x3A;
inline constexpr uint8_t numLock = 0x45;
inline constexpr uint8_t scrollLock = 0x46;  // Break with Ctrl
inline constexpr uint8_t insert = 0x52;
}  // namespace makeCode

// One key press (or release) as the watch sees it, before the keyboard handling.
struct KeyPress {
    uint8_t makeCode = 0;
    bool released = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool operator==(const KeyPress&) const = default;
};

// Bytes for a standard output that is not the console. The block belongs to the back end;
// the console appends to it and, once it is full, hands it over with flushStandardOutput.
struct OutputBlock {
    char* begin = nullptr;
    char* used = nullptr;  // the first free byte
    char* end = nullptr;
    bool full() const { return used == end; }
};

class KeyWatch {
public:
    // Returns true to swallow the key.
    virtual bool onKeyPress(const KeyPress& press) = 0;

protected:
    ~KeyWatch() = default;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Process.
    virtual DosVersion dosVersion() = 0;
    virtual Bytes commandTail() = 0;  // bytes from offset 81h: the tail up to its CR
    virtual bool breakChecking() = 0;
    virtual void setBreakChecking(bool on) = 0;
    virtual void replaceCtrlCHandler() = 0;
    virtual void restoreCtrlCHandler() = 0;
    virtual std::optional<int> terminationSignal() = 0;  // SIGTERM/SIGHUP and the like
    virtual void shortDelay() = 0;                       // the moment before "Press any key to return to system"

    // Standard handles and the printer. Handle 0 is input, 1 output.
    virtual bool isConsole(int handle) = 0;
    virtual ReadResult readStandardInput() = 0;
    // Redirected input already read ahead and not yet consumed, without reading more;
    // empty when nothing is buffered (a pipe is read a byte at a time).
    virtual std::string_view bufferedStandardInput() = 0;
    virtual void consumeStandardInput(std::size_t count) = 0;  // at most what is buffered
    // One byte through the system's standard output, after the bytes of the block.
    virtual DeviceCondition writeStandardOutput(uint8_t byte) = 0;
    OutputBlock& standardOutputBlock() { return outputBlock_; }
    // Hands the block's bytes to the system and leaves it empty (on the console: draws the
    // screen). After a failure every later call fails the same way and writes nothing.
    virtual DeviceCondition flushStandardOutput() = 0;
    virtual DeviceCondition writePrinter(uint8_t byte) = 0;

    // Display.
    virtual VideoState videoState() = 0;
    virtual void setVideoMode(uint8_t mode) = 0;  // clears the screen
    virtual void selectPage(uint8_t page) = 0;
    virtual void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count,
                            uint8_t attribute) = 0;
    // Rows top..bottom (1-based, inclusive) move up one; bottom becomes blanks in attribute.
    virtual void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) = 0;
    virtual void placeCursor(uint8_t row, uint8_t column) = 0;
    virtual void setCursorShape(CursorShape shape) = 0;
    virtual void loadStandardPalette() = 0;
    virtual void setBorder(uint8_t colour) = 0;
    virtual std::optional<ScreenSize> takeResize() = 0;
    virtual void flushScreen() = 0;  // ends one console operation

    // Keyboard.
    virtual bool keyWaiting() = 0;
    virtual BiosKey readKey() = 0;  // only when keyWaiting()
    virtual bool enhancedKeyboard() = 0;
    virtual uint8_t modelByte() = 0;
    virtual void setInsertState(bool on) = 0;
    virtual void discardTypeahead() = 0;
    virtual void setKeyWatch(KeyWatch* watch) = 0;  // nullptr removes it
    // Raised whenever pumpInput, terminationSignal or takeResize may have something to report.
    Attention& attention() { return attention_; }
    virtual void pumpInput() = 0;     // hands pending key presses to the watch, without waiting
    virtual void waitForInput() = 0;  // blocks until a key press, a signal or a resize arrives

protected:
    void useOutputBlock(char* begin, std::size_t size) { outputBlock_ = {begin, begin, begin + size}; }
    // A byte for a redirected standard output: into the block, handed over once it is full.
    DeviceCondition appendToOutputBlock(uint8_t byte) {
        *outputBlock_.used++ = static_cast<char>(byte);
        return outputBlock_.full() ? flushStandardOutput() : DeviceCondition::none;
    }

private:
    Attention attention_;
    OutputBlock outputBlock_;
};

}  // namespace velmorique
