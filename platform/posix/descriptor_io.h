#pragma once
// Reading and writing the program's descriptors: the system's failures as the conditions
// the console knows, writes that go on until every byte is out, waits that a signal for
// the main flow cuts short, and descriptors inherited in non-blocking mode waited on
// rather than failed.
#include <cstddef>
#include <string_view>

#include "foundation/errors.h"

namespace velmorique {

class Signals;

struct IoResult {
    DeviceCondition condition = DeviceCondition::none;
    int error = 0;  // the system's errno of a failure; 0 when a signal cut the write short
    bool failed() const { return condition != DeviceCondition::none; }
};

// Where bytes go, and what may cut a write short.
struct Destination {
    int fd = -1;
    int quietFd = -1;            // the same device, opened not to block: a terminating run's last bytes
    bool interruptEnds = false;  // an interrupt while the write waits ends the run (a stalled pipe)
};

// The device condition that a failed read or write reports, from its errno.
DeviceCondition conditionOf(int error);

// The program's own descriptors stay clear of 0 to 2, so a closed standard handle is
// never taken over by them.
int aboveStandardHandles(int fd);

// Writes all bytes. A signal or a full non-blocking descriptor makes it wait and go on;
// once the run is terminating it writes what goes out before the signals' deadline for
// the last bytes, and gives up the rest.
IoResult writeAll(const Destination& to, std::string_view bytes, Signals& signals);

// Waits until fd has something to read (or a hang-up); false when a signal for the main
// flow (a termination, an interrupt) came first.
bool awaitReadable(int fd, Signals& signals);

}  // namespace velmorique
