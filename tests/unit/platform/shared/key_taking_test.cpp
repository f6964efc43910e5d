#include "platform/shared/key_taking.h"

#include <gtest/gtest.h>

using namespace velmorique;

// When keyWaiting fetches from the host, and what it answers.
TEST(KeyTaking, AKeyIsTakenOnlyWhenNoEndBreakOrWatchRequestWaitsForItsCheckPoint) {
    struct Case {
        bool ending, breakDelivered, request, buffered, hostHasKey;
        bool fetches, answer;
    };
    const Case cases[] = {
        // ending break  request buffered host   fetches answer
        {false, false, false, false, true, true, true},    // the host's key is fetched
        {false, false, false, false, false, true, false},  // the host has none
        {false, false, false, true, false, false, true},   // one buffered: nothing fetched
        {false, false, true, false, true, false, false},   // a watch request waits: no key past it
        {false, false, true, true, false, false, true},    // ... but the buffer's keys are taken
        {true, false, false, true, true, false, false},    // the run is ending: no key at all
        {false, true, false, true, true, false, false},    // a delivered break comes first
    };
    for (const Case& c : cases) {
        Attention attention;
        if (c.request) attention.raise(Attention::request);
        KeyTaking taking(attention);
        if (c.breakDelivered) taking.breakDelivered();
        bool buffered = c.buffered;
        bool fetched = false;
        const bool answer = taking.keyWaiting(
            c.ending, [&] { return buffered; },
            [&] {
                fetched = true;
                buffered = c.hostHasKey;
            });
        EXPECT_EQ(fetched, c.fetches) << &c - cases;
        EXPECT_EQ(answer, c.answer) << &c - cases;
    }
}

TEST(KeyTaking, TheCheckPointServesTheBreakDelivered) {
    Attention attention;
    KeyTaking taking(attention);
    taking.breakDelivered();
    EXPECT_FALSE(taking.keyWaiting(
        false, [] { return true; }, [] {}));
    taking.checkpointTaken();
    EXPECT_TRUE(taking.keyWaiting(
        false, [] { return true; }, [] {}));
}
