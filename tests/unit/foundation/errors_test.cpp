/*
 * Pins two tables: error numbers to their message and device-failure flag, and device conditions
 * to error numbers. The tables depend on each other, since the numbers that deviceError yields
 * here are exactly those flagged as device failures in the first test. A change to one usually
 * needs the other checked.
 */
#include "foundation/errors.h"

#include <gtest/gtest.h>

using namespace velmorique;

TEST(Errors, MessagesAndTheDeviceFailureColumn) {
    struct Row {
        uint16_t number;
        const char* message;
        bool deviceFailure;
    };
    // Numbers are matched in all 16 bits: 800Dh has the low byte 13 but must not read as "Type
    // mismatch". Number 62 concerns input and still is no device failure.
    const Row rows[] = {
        {5, "Illegal function call", false},  {6, "Overflow", false},
        {11, "Division by zero", false},      {13, "Type mismatch", false},
        {14, "Out of string space", false},   {24, "Device timeout", true},
        {25, "Device fault", true},           {27, "Out of paper", true},
        {57, "Device I/O error", true},       {62, "Input past end of file", false},
        {68, "Device unavailable", true},     {70, "Permission denied", true},
        {71, "Disk not ready", true},         {72, "Disk-media error", true},
        {0, "Unprintable error", false},      {1, "Unprintable error", false},
        {0x800D, "Unprintable error", false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(errorMessage(r.number), r.message) << r.number;
        EXPECT_EQ(isDeviceFailure(r.number), r.deviceFailure) << r.number;
    }
}

TEST(Errors, DeviceFailureTable) {
    struct Case {
        DeviceCondition condition;
        uint16_t error;
    };
    // Two conditions share 70, so the condition can't be recovered from the number.
    const Case cases[] = {
        {DeviceCondition::sharingViolation, 70},
        {DeviceCondition::writeProtected, 70},
        {DeviceCondition::unitNotRecognised, 68},
        {DeviceCondition::outOfPaper, 27},
        {DeviceCondition::writeFault, 25},
        {DeviceCondition::characterDeviceNotReady, 24},
        {DeviceCondition::driveNotReady, 71},
        {DeviceCondition::mediumNotRecognised, 72},
        {DeviceCondition::other, 57},
    };
    for (const Case& c : cases) EXPECT_EQ(deviceError(c.condition), c.error);
}
