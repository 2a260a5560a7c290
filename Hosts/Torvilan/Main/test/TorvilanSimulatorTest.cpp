/*
 * Drives the simulated module hardware with raw messages, a group byte and a command byte first,
 * and compares the answers and the recorded waits with a table. The rows share one simulator and
 * run in order, so the channel selections decide what a later read answers. A second test covers
 * the model check and the family id.
 */
#include "TorvilanCoreFactory.h"
#include "TorvilanSimulator.h"

#include "SlaveSimulatorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const TYPE = "P5107K";
const char* const SERIAL = "DE12312345";

using Bytes = std::vector<uint8_t>;

// The module's hardware under test; the simulator's waits are recorded, not waited.
class TorvilanSimulatorTest : public SlaveSimulatorFixture
{
protected:
    TorvilanSimulatorTest() : SlaveSimulatorFixture(TYPE, SERIAL, [] { return new TorvilanSimulator; }) {}
};

Bytes Pump(uint8_t command, int16_t strokes, int16_t flow)
{
    // Going through uint16_t keeps the bit pattern for the split into high and low byte: a flow of
    // 3000 is sent as 0B B8, a flow of -5 as FF FB.
    const auto s = static_cast<uint16_t>(strokes);
    const auto f = static_cast<uint16_t>(flow);
    return {129, command, 0x01, 0x40, static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s), static_cast<uint8_t>(f >> 8),
            static_cast<uint8_t>(f), 0x12, 0x34, 0x56, 0x78};
}

// The expected answer repeats the request up to its last four bytes, which must come back as 0.
// The request fills them with 12 34 56 78, so a plain echo would fail.
Bytes PumpReply(uint8_t command, int16_t strokes, int16_t flow)
{
    Bytes reply = Pump(command, strokes, flow);
    std::fill(reply.end() - 4, reply.end(), 0);
    return reply;
}

TEST_F(TorvilanSimulatorTest, EachPartIsAnsweredAsItsHardwareWouldWithThePumpsWaitsOnTheSimulatorsWaitFunction)
{
    // Keep the converter rows in order: 0x0C sets bits 2 and 3, 0x20 adds bit 5 without dropping
    // them, and the next read returns three 16-bit values. The move waits fit 30000000 * strokes /
    // flow: 1 at 3000 gives 10000, and 72 at 1 gives 2160000000, which is over the signed 32-bit
    // maximum.
    const struct
    {
        const char* what;
        Bytes message;
        // An empty list demands that the message gets no answer.
        std::vector<Bytes> answers;
        std::vector<uint32_t> waits;
    } cases[] = {
        {"a read before any selection", {6, 1}, {{6, 1}}, {}},
        {"channels 2 and 3 selected", {6, 0, 0, 0, 0, 0x0C}, {{6, 0, 0, 0, 0, 0x0C}}, {}},
        {"channel 5 selected besides", {6, 0, 0, 0, 0, 0x20}, {{6, 0, 0, 0, 0, 0x20}}, {}},
        {"the selected channels in ascending order", {6, 1}, {{6, 1, 0x7D, 0x00, 0x0F, 0xA0, 0x6B, 0x6C}}, {}},
        {"another converter command", {6, 2}, {}, {}},
        {"the selection valve's present byte", {128, 3, 1, 2, 0}, {{128, 3, 1, 2, 1}}, {}},
        {"a selection valve message of another length", {128, 3, 1, 2}, {}, {}},
        {"the pump's initialisation", Pump(0, 1, 3000), {PumpReply(0, 1, 3000)}, {3000}},
        {"a draw, at once", Pump(1, 5, 3000), {PumpReply(1, 5, 3000)}, {}},
        {"an eject, at once", Pump(2, 5, 3000), {PumpReply(2, 5, 3000)}, {}},
        {"a homing, at once", Pump(3, 5, 3000), {PumpReply(3, 5, 3000)}, {}},
        {"a move of one stroke at 3000", Pump(4, 1, 3000), {PumpReply(4, 1, 3000)}, {10000}},
        {"a move beyond 32 bits of product", Pump(4, 72, 1), {PumpReply(4, 72, 1)}, {2160000000u}},
        {"a move without flow, at once", Pump(4, 1, 0), {PumpReply(4, 1, 0)}, {}},
        {"a move of negative flow, at once", Pump(4, 1, -5), {PumpReply(4, 1, -5)}, {}},
        {"a pump message of another length", {129, 4, 0, 1, 0, 1}, {}, {}},
        {"the pump's stop", {129, 5}, {}, {}},
        {"the pump's abort", {129, 6}, {}, {}},
        {"valve 1's switch state", {130, 2, 7, 0}, {{130, 2, 7, 1}}, {}},
        {"valve 2's reset", {131, 3}, {}, {}},
        {"valve 1's drive query", {130, 4}, {{130, 4, 1}}, {}},
        {"valve 2's geometry", {131, 5, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}},
        {"valve 2's switch", {131, 1, 1, 2, 3, 4, 5, 6, 7, 8}, {{131, 1, 1, 2, 3, 4, 5, 6, 7, 0}}, {}},
        {"a valve switch of another length", {130, 1, 1, 2, 3}, {}, {}},
        {"the light", {132, 1}, {}, {}},
    };
    for (const auto& each : cases)
    {
        EXPECT_EQ(each.answers, Answers(each.message)) << each.what;
        // Taken after each row, so that a wait counts for the message that caused it.
        EXPECT_EQ(each.waits, TakeWaits()) << each.what;
    }
}

TEST(TorvilanModelTest, AModelIsTheModulesWhenItBeginsWithItsSixCharacters)
{
    // Text after the sixth character does not matter, but case does, and five matching characters
    // are too few.
    const struct
    {
        const char* model;
        bool module;
    } cases[] = {{"P5107K", true}, {"P5107K-R", true}, {"P5107KXYZ", true}, {"P5107", false}, {"", false},
                 {"P5108K", false}, {"p5107k", false}};
    for (const auto& each : cases)
        EXPECT_EQ(each.module, isTorvilanModel(each.model)) << each.model;
    EXPECT_EQ("4730", getTorvilanFamilyId());
}
}  // namespace
