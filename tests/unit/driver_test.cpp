/*
 * Runs the program once with its number in the command tail: 1000 is 3E8h, so row 3 shows 00000011
 * 11101000.
 */
#include <gtest/gtest.h>

#include "converter/program.h"
#include "platform/sim/sim_platform.h"

using namespace velmorique;

TEST(Driver, Smoke) {
    SimPlatform sim;
    sim.tail = " 1000 \r";
    Program program(sim);
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(sim.rowText(3), "00000011 11101000");
}
