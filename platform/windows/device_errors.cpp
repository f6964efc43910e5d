/*
 * Sorts raw system error codes for the code that reads and writes handles: one switch picks the
 * device condition to report, and two predicates pick out codes that have a meaning of their own.
 */
#include "platform/windows/device_errors.h"

namespace velmorique {

DeviceCondition conditionOfError(uint32_t error) {
    switch (error) {
        case win32::sharingViolation:
        case win32::lockViolation: return DeviceCondition::sharingViolation;
        case win32::accessDenied:
        case win32::writeProtect: return DeviceCondition::writeProtected;
        case win32::badUnit:
        case win32::devNotExist: return DeviceCondition::unitNotRecognised;
        case win32::outOfPaper: return DeviceCondition::outOfPaper;
        case win32::writeFault: return DeviceCondition::writeFault;
        case win32::semTimeout:
        case win32::timeout: return DeviceCondition::characterDeviceNotReady;
        case win32::notReady: return DeviceCondition::driveNotReady;
        case win32::notDosDisk:
        case win32::wrongDisk:
        case win32::unrecognizedMedia: return DeviceCondition::mediumNotRecognised;
        // An aborted operation lands here too, so a caller that treats it apart must test the code
        // itself first.
        default: return DeviceCondition::other;
    }
}

bool endsInput(uint32_t readError) { return readError == win32::brokenPipe || readError == win32::handleEof; }

// A broken pipe is also in endsInput, so the predicate must match the direction of the failed
// call.
bool readerWentAway(uint32_t writeError) {
    return writeError == win32::noData || writeError == win32::brokenPipe || writeError == win32::pipeNotConnected;
}

}  // namespace velmorique
