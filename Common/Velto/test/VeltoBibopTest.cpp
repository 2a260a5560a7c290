// The boot link as the slave loader uses it: every operation through the exchanges of the simulated
// boot loader, which a recording link lets the test see.
#include "VeltoBibop.h"
#include "VeltoIf.h"
#include "VeltoNetwork.h"

#include "BusTestSupport.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A boot link that keeps every exchange (command and request bytes) and can refuse one command or
// answer a status of its own to it.
class RecordingBibop : public VeltoBibop
{
public:
    struct Exchange
    {
        uint8_t command;
        std::vector<uint8_t> request;
    };

    RecordingBibop() : VeltoBibop(42) {}
    bool transferMessage(uint8_t command, const uint8_t* request, uint32_t requestLength, uint8_t* answer,
                         uint32_t* answerLength) override
    {
        exchanges.push_back({command, std::vector<uint8_t>(request, request + requestLength)});
        if (command == refused)
        {
            *answerLength = 0;
            return false;
        }
        const bool answered = VeltoBibop::transferMessage(command, request, requestLength, answer, answerLength);
        if (command == statusCommand && exchanges.size() >= statusAt)
        {
            answer[0] = 0x01;
            answer[1] = 0x02;
        }
        return answered;
    }
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> commands;
        for (const Exchange& exchange : exchanges)
            commands.push_back(exchange.command);
        return commands;
    }

    std::vector<Exchange> exchanges;
    int refused = -1;
    int statusCommand = -1;
    size_t statusAt = 0;
};

std::vector<uint8_t> Dump(uint32_t address, uint8_t count, bool* answered = nullptr)
{
    VeltoBibop bibop(1);
    const uint8_t request[5] = {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                                static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), count};
    uint8_t answer[VeltoBibop::MESSAGE_BYTES] = {};
    uint32_t length = 99;
    const bool result = bibop.transferMessage(VeltoBibop::DUMP, request, sizeof request, answer, &length);
    if (answered != nullptr)
        *answered = result;
    return std::vector<uint8_t>(answer, answer + length);
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

TEST(VeltoBibop, TheSimulatedBootLoaderAnswersRevisionAndIdentity)
{
    VeltoBibop bibop(7);
    EXPECT_EQ(&bibop, VeltoBibop::getInstance());
    EXPECT_EQ(7, bibop.getRouterPid());
    std::string revision;
    EXPECT_EQ(0, bibop.readRevision(revision));
    EXPECT_EQ("A.08.15", revision);
    std::string identity;
    EXPECT_EQ(0, bibop.readIdentity(identity));
    EXPECT_EQ("TYPE=P5126-66500,REV=A3522,SER=00038", identity);
    // The type is searched after "TYPE=" and a double quote, which this identity does not have.
    std::string type = "unchanged";
    EXPECT_EQ(6, bibop.readType(type));
    EXPECT_EQ("unchanged", type);
    EXPECT_EQ(0, bibop.endDownload());
}

TEST(VeltoBibop, PrepareDownloadSendsAddressSizeAndFlagsBigEndianThenBegins)
{
    struct Case
    {
        bool first;
        bool second;
        uint8_t flags;
    };
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}})
    {
        SCOPED_TRACE(c.flags);
        RecordingBibop bibop;
        EXPECT_EQ(0, bibop.prepareDownload(0x12345678, 300, c.first, c.second));
        ASSERT_EQ((std::vector<uint8_t>{VeltoBibop::ADR, VeltoBibop::SIZE, VeltoBibop::FLAGS, VeltoBibop::BEGIN}),
                  bibop.Commands());
        EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}), bibop.exchanges[0].request);
        EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x01, 0x2C}), bibop.exchanges[1].request);
        EXPECT_EQ((std::vector<uint8_t>{0x00, c.flags}), bibop.exchanges[2].request);
    }
    // A failed exchange ends the preparation with 5; a status of BEGIN is returned.
    {
        RecordingBibop refusing;
        refusing.refused = VeltoBibop::SIZE;
        EXPECT_EQ(5, refusing.prepareDownload(0, 0, false, false));
        EXPECT_EQ((std::vector<uint8_t>{VeltoBibop::ADR, VeltoBibop::SIZE}), refusing.Commands());
    }
    RecordingBibop busy;
    busy.statusCommand = VeltoBibop::BEGIN;
    EXPECT_EQ(0x0102, busy.prepareDownload(0, 0, false, false));
}

TEST(VeltoBibop, AnImageGoesInSegmentsOfSevenBytesUntilASegmentAnswersAStatus)
{
    std::vector<uint8_t> image(15);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i + 1);
    {
        RecordingBibop bibop;
        EXPECT_EQ(0, bibop.sendImage(image.data(), static_cast<uint32_t>(image.size())));
        ASSERT_EQ(3u, bibop.exchanges.size());
        EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}), bibop.exchanges[0].request);
        EXPECT_EQ((std::vector<uint8_t>{8, 9, 10, 11, 12, 13, 14}), bibop.exchanges[1].request);
        EXPECT_EQ((std::vector<uint8_t>{15}), bibop.exchanges[2].request);
    }
    {
        RecordingBibop failing;
        failing.statusCommand = VeltoBibop::SEG;
        failing.statusAt = 2;
        EXPECT_EQ(0x0102, failing.sendImage(image.data(), static_cast<uint32_t>(image.size())));
        EXPECT_EQ(2u, failing.exchanges.size());
    }

    RecordingBibop start;
    EXPECT_EQ(0, start.startImage());
    ASSERT_EQ(1u, start.exchanges.size());
    EXPECT_EQ(VeltoBibop::JUMP, start.exchanges[0].command);
    EXPECT_EQ(std::vector<uint8_t>{0}, start.exchanges[0].request);
}

TEST(VeltoBibop, ACommandTheBootLoaderDoesNotAnswerIsAFailure)
{
    for (uint8_t command : {uint8_t{VeltoBibop::RESTART}, uint8_t{0xA0}, uint8_t{0xF0}})
    {
        SCOPED_TRACE(static_cast<int>(command));
        PanicRecorder panics;
        VeltoBibop bibop(1);
        uint8_t answer[VeltoBibop::MESSAGE_BYTES];
        uint32_t length = 99;
        EXPECT_FALSE(bibop.transferMessage(command, nullptr, 0, answer, &length));
        EXPECT_EQ(0u, length);
        EXPECT_EQ(std::vector<std::string>{"transferMessage: unknown command"}, panics.Texts());
    }
    // The operations report it as a failed exchange.
    PanicRecorder panics;
    RecordingBibop bibop;
    bibop.refused = VeltoBibop::REV;
    std::string revision;
    EXPECT_EQ(5, bibop.readRevision(revision));
}

TEST(VeltoBibop, AMemoryDumpAnswersTheIdentityBlockAndErasedBytesOutsideIt)
{
    const std::vector<uint8_t> erased7(7, 0xFF);
    struct Case
    {
        uint32_t address;
        uint8_t count;
        std::vector<uint8_t> answer;
    };
    const std::vector<Case> cases = {
        {8064, 7, Bytes("TYPE=P5")},
        {8064 + 33, 4, {'0', '3', '8', 0xFF}},  // the end of the identity text
        {8060, 7, {0xFF, 0xFF, 0xFF, 0xFF, 'T', 'Y', 'P'}},
        {8188, 7, erased7},                      // the last bytes of the block and past it
        {0, 7, erased7},
        {0xFFFFFFFE, 7, erased7},                // the address wraps
        {8064, 0, {}},
        {8064, 200, Bytes("TYPE=P5")},           // one message carries at most seven bytes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        bool answered = false;
        EXPECT_EQ(c.answer, Dump(c.address, c.count, &answered));
        EXPECT_TRUE(answered);
    }
    {
        // A request without address and count is not answered.
        VeltoBibop bibop(1);
        const uint8_t shortRequest[4] = {0, 0, 0x1F, 0x80};
        uint8_t answer[VeltoBibop::MESSAGE_BYTES];
        uint32_t length = 99;
        EXPECT_FALSE(bibop.transferMessage(VeltoBibop::DUMP, shortRequest, sizeof shortRequest, answer, &length));
        EXPECT_EQ(0u, length);
    }

    // Reading memory across the start of the block: in dumps of seven bytes, erased memory first.
    RecordingBibop reader;
    uint8_t buffer[20];
    EXPECT_EQ(0, reader.readMemory(buffer, 8054, sizeof buffer));
    EXPECT_EQ(3u, reader.exchanges.size());
    std::vector<uint8_t> expected(10, 0xFF);
    for (uint8_t byte : Bytes("TYPE=P5126"))
        expected.push_back(byte);
    EXPECT_EQ(expected, std::vector<uint8_t>(buffer, buffer + sizeof buffer));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0x1F, 0x84, 6}), reader.exchanges[2].request);
}

TEST(VeltoBibop, OneInstanceMadeWithTheBusAndForgottenWithIt)
{
    {
        PanicRecorder panics;
        EXPECT_EQ(nullptr, VeltoBibop::getInstance());
        VeltoNetwork network(new VeltoIf(new RecordingCtrl, 4));
        ASSERT_NE(nullptr, VeltoBibop::getInstance());
        EXPECT_EQ(network.GetRouterPid(), VeltoBibop::getInstance()->getRouterPid());
        VeltoBibop second(1);
        EXPECT_EQ((std::vector<std::string>{"getInstance: no such instance", "VeltoBibop: second instance"}),
                  panics.Texts());
    }
    PanicRecorder panics;
    EXPECT_EQ(nullptr, VeltoBibop::getInstance());
    EXPECT_EQ(std::vector<std::string>{"getInstance: no such instance"}, panics.Texts());
}
