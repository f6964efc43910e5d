#pragma once
// Numbered errors: every failing step raises one; nothing returns an error code.
#include <cstdint>
#include <string_view>

namespace velmorique {

namespace error {
inline constexpr uint16_t illegalFunctionCall = 5;
inline constexpr uint16_t overflow = 6;
inline constexpr uint16_t divisionByZero = 11;
inline constexpr uint16_t typeMismatch = 13;
inline constexpr uint16_t outOfStringSpace = 14;
inline constexpr uint16_t deviceTimeout = 24;
inline constexpr uint16_t deviceFault = 25;
inline constexpr uint16_t outOfPaper = 27;
inline constexpr uint16_t deviceIoError = 57;
inline constexpr uint16_t inputPastEndOfFile = 62;
inline constexpr uint16_t deviceUnavailable = 68;
inline constexpr uint16_t permissionDenied = 70;
inline constexpr uint16_t diskNotReady = 71;
inline constexpr uint16_t diskMediaError = 72;
// Internal numbers start here; the trap never takes them.
inline constexpr uint16_t firstInternal = 0x8000;
inline constexpr uint16_t breakEnd = 0x800D;
}  // namespace error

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

// The error a failed device write or read raises: the conditions tested in the table's
// order, the first that applies; 57 for any other.
uint16_t deviceError(DeviceCondition condition);

// The message text of an error number; "Unprintable error" for one without.
std::string_view errorMessage(uint16_t number);

// True for the numbers a failing device (printer, redirected handles) raises.
bool isDeviceFailure(uint16_t number);

// Thrown by raiseError; caught only at the driver's level.
struct RaisedError {
    uint16_t number;
};

[[noreturn]] void raiseError(uint16_t number);

// Thrown by the exit processing once the run is over; caught only by Program::run.
struct ProgramEnd {
    int status;
};

}  // namespace velmorique
