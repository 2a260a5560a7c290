/*
 * Feeds messages to the simulated valve electronics and compares the complete list of answers to
 * each, then checks how a model text is recognised as the valve's. A message is a byte vector
 * whose first two bytes pick the group and the command.
 */
#include "UniversalValveCoreFactory.h"
#include "UniversalValveSimulator.h"

#include "SlaveSimulatorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const TYPE = "P5108K";
const char* const SERIAL = "DE12312345";

using Bytes = std::vector<uint8_t>;

// The valve's electronics under test.
class UniversalValveSimulatorTest : public SlaveSimulatorFixture
{
protected:
    UniversalValveSimulatorTest() : SlaveSimulatorFixture(TYPE, SERIAL, [] { return new UniversalValveSimulator; }) {}
};

// The cases depend on their order, because the channel selection builds up: 0x0C selects bits 2
// and 3, 0x20 adds bit 5, and the mask bytes 0, 0x10, 0, 0 add bit 20, highest byte first. A
// readout then returns two bytes per selected channel, in ascending channel order.
TEST_F(UniversalValveSimulatorTest, EachMessageIsAnsweredAsTheValvesElectronicsWould)
{
    const struct
    {
        const char* what;
        Bytes message;
        // Empty when the message must stay without an answer.
        std::vector<Bytes> answers;
    } cases[] = {
        {"a readout before any selection", {6, 1}, {{6, 1}}},
        {"channels 2 and 3 selected", {6, 0, 0, 0, 0, 0x0C}, {{6, 0, 0, 0, 0, 0x0C}}},
        {"their readings", {6, 1}, {{6, 1, 0x8A, 0x3E, 0x0F, 0xA0}}},
        {"channel 5 besides", {6, 0, 0, 0, 0, 0x20}, {{6, 0, 0, 0, 0, 0x20}}},
        {"channel 5 reads 0", {6, 1}, {{6, 1, 0x8A, 0x3E, 0x0F, 0xA0, 0, 0}}},
        {"channel 20, past the readings", {6, 0, 0, 0x10, 0, 0}, {{6, 0, 0, 0x10, 0, 0}}},
        {"channel 20 reads 0", {6, 1}, {{6, 1, 0x8A, 0x3E, 0x0F, 0xA0, 0, 0, 0, 0}}},
        {"a short mask is dropped", {6, 0, 0xFF}, {}},
        {"another converter command", {6, 2}, {}},
        {"the switch state", {130, 2, 7, 0}, {{130, 2, 7, 1}}},
        {"a switch state of length 3", {130, 2, 7, 0, 0}, {}},
        {"the reset", {130, 3}, {}},
        {"the drive query without data", {130, 4}, {{130, 4}}},
        {"the drive query with data", {130, 4, 0, 9}, {{130, 4, 1, 9}}},
        {"the geometry", {130, 5, 1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"a switch", {130, 1, 1, 2, 3, 4, 5, 6, 7, 8}, {{130, 1, 1, 2, 3, 4, 5, 6, 7, 0}}},
        {"a switch of another length", {130, 1, 1, 2, 3}, {}},
        {"a ready poll with data", {131, 0, 1}, {}},
        {"another ready command", {131, 1}, {}},
        {"another group", {132, 1}, {}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.answers, Answers(each.message)) << each.what;
}

// The comparison is by prefix, so P5108K-R counts as the valve while P5108, one character short,
// does not.
TEST(UniversalValveModelTest, AModelIsTheValvesWhenItBeginsWithItsSixCharacters)
{
    const struct
    {
        const char* model;
        bool valve;
    } cases[] = {{"P5108K", true}, {"P5108K-R", true}, {"P5108", false}, {"", false}, {"P5107K", false}};
    for (const auto& each : cases)
        EXPECT_EQ(each.valve, isUniversalValveModel(each.model)) << each.model;
    EXPECT_EQ("4730", getUniversalValveFamilyId());
}
}  // namespace
