#include "foundation/errors.h"

#include <array>

namespace velmorique {

namespace {

// The texts are held in the table itself, not pointed to: a table of pointers is relocated
// at every start of a position-independent program, and each page of it written then
// costs that start a page fault.
struct ErrorEntry {
    uint16_t number;
    char message[23];    // the longest text and its terminating NUL
    bool deviceFailure;  // raised by a failing printer or redirected standard handle
};

constexpr std::array<ErrorEntry, 14> errorTable{{
    {5, "Illegal function call", false},
    {6, "Overflow", false},
    {11, "Division by zero", false},
    {13, "Type mismatch", false},
    {14, "Out of string space", false},
    {24, "Device timeout", true},
    {25, "Device fault", true},
    {27, "Out of paper", true},
    {57, "Device I/O error", true},
    {62, "Input past end of file", false},
    {68, "Device unavailable", true},
    {70, "Permission denied", true},
    {71, "Disk not ready", true},
    {72, "Disk-media error", true},
}};

const ErrorEntry* findError(uint16_t number) {
    for (const ErrorEntry& entry : errorTable)
        if (entry.number == number) return &entry;
    return nullptr;
}

}  // namespace

std::string_view errorMessage(uint16_t number) {
    const ErrorEntry* entry = findError(number);
    return entry ? std::string_view(entry->message) : "Unprintable error";
}

uint16_t deviceError(DeviceCondition condition) {
    switch (condition) {
        case DeviceCondition::sharingViolation:
        case DeviceCondition::writeProtected: return error::permissionDenied;
        case DeviceCondition::unitNotRecognised: return error::deviceUnavailable;
        case DeviceCondition::outOfPaper: return error::outOfPaper;
        case DeviceCondition::writeFault: return error::deviceFault;
        case DeviceCondition::characterDeviceNotReady: return error::deviceTimeout;
        case DeviceCondition::driveNotReady: return error::diskNotReady;
        case DeviceCondition::mediumNotRecognised: return error::diskMediaError;
        case DeviceCondition::none:
        case DeviceCondition::other: break;
    }
    return error::deviceIoError;
}

bool isDeviceFailure(uint16_t number) {
    const ErrorEntry* entry = findError(number);
    return entry && entry->deviceFailure;
}

void raiseError(uint16_t number) { throw RaisedError{number}; }

}  // namespace velmorique
