// The analog-output service in a block of its own with "Remote" played by a test process: its
// registration, the channel list, start, move, stop and disconnect of clients, the starts it cannot
// serve, and its sources in a block without the service.
#include "AnalogOutCore.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "FileSystemForcedLines.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "RegServiceSig.h"
#include "RemoteAnalogOut.h"
#include "RemoteAnalogOutCommandSig.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteAnalogOutListSig.h"
#include "RemoteBrokerHarness.h"
#include "RequestConnectSig.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
TEST(RemoteAnalogOutTest, TheServiceIsRegisteredAndAClientGetsTheChannelListInChannelOrder)
{
    AnalogOutCore core;
    RegServiceSig* registration = core.remote.waitFor<RegServiceSig>();
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ("AnalogOut", registration->serviceName);
    // Before any registration the list is empty; the request comes back accepted.
    core.Connect(CLIENT);
    RemoteAnalogOutListSig* empty = core.remote.waitFor<RemoteAnalogOutListSig>();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(CLIENT, empty->rsid);
    EXPECT_TRUE(empty->getChannelIds().empty());
    ASSERT_NE(nullptr, core.remote.waitFor<RequestConnectSig>());
    EXPECT_EQ(0, core.remote.waitFor<RequestConnectSig>()->refused);

    core.InBlock([] {
        RemoteAnalogOut::registerChannel(3, "Second", "mV", 5, FixedPoint(0), FixedPoint(5, 0, 1), FixedPoint(1000));
        RemoteAnalogOut::registerChannel(0, "Analog In", "V", 2, FixedPoint(-1), FixedPoint(1),
                                         FixedPoint(1000000000));
    });
    core.Connect(CLIENT + 1);
    RemoteAnalogOutListSig* list = core.remote.waitFor<RemoteAnalogOutListSig>(1);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(CLIENT + 1, list->rsid);
    EXPECT_EQ((std::vector<uint8_t>{0, 3}), list->getChannelIds());
    EXPECT_EQ((std::vector<std::string>{"Analog In", "Second"}), list->getTexts1());
    EXPECT_EQ((std::vector<std::string>{"V", "mV"}), list->getTexts2());
    EXPECT_EQ((std::vector<FixedPoint>{FixedPoint(-1), FixedPoint(0)}), list->getNumbers1());
    EXPECT_EQ((std::vector<FixedPoint>{FixedPoint(1), FixedPoint(5, 0, 1)}), list->getNumbers2());
    EXPECT_EQ((std::vector<FixedPoint>{FixedPoint(1000000000), FixedPoint(1000)}), list->getNumbers3());
}

TEST(RemoteAnalogOutTest, StartMoveStopAndDisconnectOfAClient)
{
    AnalogOutCore core;
    core.InBlock([] {
        RemoteAnalogOut::registerChannel(1, "One", "V", 2, FixedPoint(0), FixedPoint(1), FixedPoint(1));
        RemoteAnalogOut::registerChannel(2, "Two", "V", 2, FixedPoint(0), FixedPoint(1), FixedPoint(1));
    });
    core.Values(1, 4);
    core.Values(2, 4);
    // Codes are 1024 times the value; a command for a channel that does not exist changes nothing.
    core.Command(9, true);
    core.Command(1, true);
    core.Values(1, 2);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{5120, 6144}}), core.Blocks(1));
    // A start on channel 2 takes the client off channel 1; a stop for channel 1 then changes nothing.
    core.Command(2, true);
    core.Command(1, false);
    core.Values(1, 2);
    core.Values(2, 2);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{5120, 6144}, {5120, 6144}}), core.Blocks(2));
    // Stopped on channel 2, it gets nothing; started again it starts afresh.
    core.Command(2, false);
    core.Values(2, 2);
    core.Command(2, true);
    core.Values(2, 2);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{5120, 6144}, {5120, 6144}, {9216, 10240}}), core.Blocks(3));
    // Gone with its connection.
    core.Disconnect(CLIENT);
    core.Values(2, 2);
    EXPECT_EQ(3u, core.BlocksNow().size());
}

TEST(RemoteAnalogOutTest, AStartThatCannotBeServedIsTracedAndTheRunningClientKeepsItsSettings)
{
    FileSystemForcedLines forced;
    AnalogOutCore core;
    core.InBlock([] { RemoteAnalogOut::registerChannel(1, "One", "V", 2, FixedPoint(0), FixedPoint(1), FixedPoint(1)); });
    core.Values(1, 4);
    core.Command(1, true);
    core.Values(1, 1);
    // No interval, a negative one, no range: each would loop for ever or divide by zero.
    core.Command(1, true, Rational(0));
    core.Command(1, true, Rational(-1, 100));
    core.Command(1, true, Rational(1, 100), 1, 2.0, 2.0);
    core.Values(1, 1);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{5120, 6144}}), core.BlocksNow());
    const std::vector<std::string> lines = forced.Get();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("RemoteAnalogOut: start of rsid 32834 on channel 1 ignored: interval 0/1, range 0 to 16384", lines[0]);
    EXPECT_EQ("RemoteAnalogOut: start of rsid 32834 on channel 1 ignored: interval 1/100, range 2 to 2", lines[2]);
}

TEST(RemoteAnalogOutTest, AnOwnBlocksWrongRegistrationOrValuePanicsAndIsDropped)
{
    PanicRecorder panics;
    AnalogOutCore core;
    core.InBlock([] {
        RemoteAnalogOut::registerChannel(1, "One", "V", 2, FixedPoint(0), FixedPoint(1), FixedPoint(1));
        RemoteAnalogOut::registerChannel(1, "Again", "V", 2, FixedPoint(0), FixedPoint(1), FixedPoint(1));
        RemoteAnalogOut::sendValue(7, 1.0, 1, 1);
    });
    core.Connect(CLIENT);
    RemoteAnalogOutListSig* list = core.remote.waitFor<RemoteAnalogOutListSig>();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ((std::vector<std::string>{"One"}), list->getTexts1());
    EXPECT_EQ((std::vector<std::string>{"duplicate channel", "channel not found"}), panics.Texts());
}

TEST(RemoteAnalogOutTest, ASourceInABlockWithoutTheServicePanicsAndSendsNothing)
{
    PanicRecorder panics;
    const int32_t bare = OSUtil::CreateBlock("NoAnalogOut", 0, "", true);
    RunInTraceBlock(bare, [] {
        RemoteAnalogOut::sendValue(0, 1.0, 1, 1);
        RemoteAnalogOut::registerChannel(0, "Analog In", "V", 2, FixedPoint(-1), FixedPoint(1), FixedPoint(1));
    });
    OSUtil::KillBlock(bare);
    EXPECT_EQ((std::vector<std::string>{"Block not found", "Block not found"}), panics.Texts());
}
}  // namespace
