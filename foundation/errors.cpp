#include "foundation/errors.h"

#include <array>
#include <utility>

namespace velmorique {

namespace {
constexpr std::array<std::pair<uint16_t, std::string_view>, 14> messages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {57, "Device I/O error"},
    {62, "Input past end of file"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
}};
}  // namespace

std::string_view errorMessage(uint16_t number) {
    for (const auto& [n, text] : messages)
        if (n == number) return text;
    return "Unprintable error";
}

bool isDeviceFailure(uint16_t number) {
    switch (number) {
        case error::deviceTimeout:
        case error::deviceFault:
        case error::outOfPaper:
        case error::deviceIoError:
        case error::deviceUnavailable:
        case error::permissionDenied:
        case error::diskNotReady:
        case error::diskMediaError:
            return true;
        default:
            return false;
    }
}

void raiseError(uint16_t number) { throw RaisedError{number}; }

}  // namespace velmorique
