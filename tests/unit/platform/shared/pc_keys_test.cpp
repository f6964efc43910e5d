#include "platform/shared/pc_keys.h"

#include <gtest/gtest.h>

#include "platform/shared/pc_key_facts.h"

using namespace velmorique;

// The table against the BIOS's key words, with the BIOS's order of the modifiers: Alt before
// Ctrl before Shift; the system keys change only with Ctrl.
TEST(PcKeys, TheTableHoldsWhatThePcGives) {
    using velmorique::testing::heldCases;
    for (const velmorique::testing::PcKeyFact& fact : velmorique::testing::pcKeyFacts) {
        for (const velmorique::testing::HeldCase& h : heldCases)
            EXPECT_EQ(pcKeys::meaningOf(fact.key, h.held), fact.*h.meaning) << h.what << fact.what;
        EXPECT_EQ(pcKeys::meaningOf(fact.key, {.ctrl = true, .alt = true}),
                  fact.key >= pcKeys::Key::pause ? fact.withCtrl : fact.withAlt)
            << "Ctrl+Alt+" << fact.what;
        EXPECT_EQ(pcKeys::meaningOf(fact.key, {.shift = true, .ctrl = true}), fact.withCtrl)
            << "Ctrl+Shift+" << fact.what;
    }
}

TEST(PcKeys, TheKeypadsFormHasNoPrefix) {
    EXPECT_EQ(pcKeys::keypadForm(pcKeys::meaningOf(pcKeys::Key::end, {.ctrl = true})).bios, (BiosKey{0, 0x75}));
    EXPECT_EQ(pcKeys::keypadForm(pcKeys::meaningOf(pcKeys::Key::enter, {})).bios, (BiosKey{0x0D, 0x1C}));
}

// The control bytes a host without the PC's system keys takes as the watch's keys.
TEST(PcKeys, TheWatchsControlBytes) {
    struct Case {
        uint8_t byte;
        std::optional<pcKeys::Meaning> watched;
        std::optional<pcKeys::Meaning> request;
    };
    const Case cases[] = {
        {0x03, pcKeys::ctrlBreak, std::nullopt},  // the break: a host's interrupt may come first
        {0x10, pcKeys::printerEcho, pcKeys::printerEcho},
        {0x13, pcKeys::pause, pcKeys::pause},
        {0x11, std::nullopt, std::nullopt},  // Ctrl+Q ends no pause of the PC's
        {'s', std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pcKeys::watchKeyOfControlByte(c.byte), c.watched) << int(c.byte);
        EXPECT_EQ(pcKeys::requestOfControlByte(c.byte), c.request) << int(c.byte);
    }
}
