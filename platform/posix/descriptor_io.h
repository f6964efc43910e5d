#pragma once
// Reading and writing the program's descriptors: the system's failures as the conditions
// the console knows, and writes that go on until every byte is out.
#include <cstddef>

#include "platform/platform.h"

namespace velmorique {

class Signals;

// The device condition that a failed read or write reports, from its errno.
DeviceCondition conditionOf(int error);

// The program's own descriptors stay clear of 0 to 2, so a closed standard handle is
// never taken over by them.
int aboveStandardHandles(int fd);

// Writes all bytes, retrying after a signal; a pending termination abandons the rest.
DeviceCondition writeAll(int fd, const char* data, std::size_t size, const Signals& signals);

}  // namespace velmorique
