#include "platform/windows/device_errors.h"

#include <gtest/gtest.h>

using namespace velmorique;

// The system's error codes, by number as it defines them, to the conditions the console
// raises its errors from.
TEST(DeviceErrors, ErrorCodesGiveTheConditions) {
    struct Case {
        uint32_t error;
        DeviceCondition condition;
        uint16_t raised;
    };
    const Case cases[] = {
        {5, DeviceCondition::writeProtected, 70},      // access denied
        {19, DeviceCondition::writeProtected, 70},     // write-protected medium
        {32, DeviceCondition::sharingViolation, 70},   // sharing violation
        {33, DeviceCondition::sharingViolation, 70},   // lock violation
        {20, DeviceCondition::unitNotRecognised, 68},  // bad unit
        {55, DeviceCondition::unitNotRecognised, 68},  // the device is gone
        {28, DeviceCondition::outOfPaper, 27},
        {29, DeviceCondition::writeFault, 25},
        {121, DeviceCondition::characterDeviceNotReady, 24},  // a device's timeout
        {1460, DeviceCondition::characterDeviceNotReady, 24},
        {21, DeviceCondition::driveNotReady, 71},
        {26, DeviceCondition::mediumNotRecognised, 72},
        {1785, DeviceCondition::mediumNotRecognised, 72},
        {112, DeviceCondition::other, 57},  // a full disk
        {39, DeviceCondition::other, 57},   // a full disk, as a handle says it
        {232, DeviceCondition::other, 57},  // the pipe's reader went away
        {233, DeviceCondition::other, 57},  // the same, as wine says it
        {109, DeviceCondition::other, 57},  // a broken pipe, on a write
        {6, DeviceCondition::other, 57},    // a closed handle
        {1, DeviceCondition::other, 57},    // a function the handle does not have
        {0xFFFFFFFF, DeviceCondition::other, 57},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(conditionOfError(c.error), c.condition) << c.error;
        EXPECT_EQ(deviceError(conditionOfError(c.error)), c.raised) << c.error;
    }
}

TEST(DeviceErrors, AReadEndsWhereThePipesWriterClosedIt) {
    EXPECT_TRUE(endsInput(109));   // broken pipe
    EXPECT_TRUE(endsInput(38));    // end of file
    EXPECT_FALSE(endsInput(232));  // a pipe being closed is a failure on a read
    EXPECT_FALSE(endsInput(6));
    EXPECT_FALSE(endsInput(112));
}

TEST(DeviceErrors, AWriteFindsThePipesReaderGoneByThreeNames) {
    EXPECT_TRUE(readerWentAway(232));  // the pipe is being closed
    EXPECT_TRUE(readerWentAway(109));  // a broken pipe
    EXPECT_TRUE(readerWentAway(233));  // no process at the other end, as wine says it
    EXPECT_FALSE(readerWentAway(112));
    EXPECT_FALSE(readerWentAway(6));
}
