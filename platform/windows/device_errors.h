#pragma once
// The system's error codes of a failed read or write of a handle, as the device conditions
// the console knows, and the ones that are the end of the input rather than a failure.
#include <cstdint>

#include "foundation/errors.h"

namespace velmorique {

// The error codes named here, as the system numbers them.
namespace win32 {
inline constexpr uint32_t accessDenied = 5;
inline constexpr uint32_t writeProtect = 19;
inline constexpr uint32_t badUnit = 20;
inline constexpr uint32_t notReady = 21;
inline constexpr uint32_t notDosDisk = 26;
inline constexpr uint32_t outOfPaper = 28;
inline constexpr uint32_t writeFault = 29;
inline constexpr uint32_t sharingViolation = 32;
inline constexpr uint32_t lockViolation = 33;
inline constexpr uint32_t wrongDisk = 34;
inline constexpr uint32_t handleEof = 38;
inline constexpr uint32_t handleDiskFull = 39;
inline constexpr uint32_t devNotExist = 55;
inline constexpr uint32_t brokenPipe = 109;
inline constexpr uint32_t semTimeout = 121;
inline constexpr uint32_t noData = 232;
inline constexpr uint32_t pipeNotConnected = 233;
inline constexpr uint32_t operationAborted = 995;
inline constexpr uint32_t timeout = 1460;
inline constexpr uint32_t unrecognizedMedia = 1785;
}  // namespace win32

// The condition a failed read or write reports; anything not named (a full disk, a pipe
// whose reader went away, a closed handle) is the general I/O failure, as on Unix.
DeviceCondition conditionOfError(uint32_t error);

// A read that fails so has only reached the end: a pipe whose writer closed it.
bool endsInput(uint32_t readError);

// A write that fails so found the pipe's reader gone: a failure, but one a filter takes
// without a word (the reader went away on purpose, as `head` does).
bool readerWentAway(uint32_t writeError);

}  // namespace velmorique
