/*
 * Checks the device's own rules below the commands: who its clients are, how targets are remapped
 * and matched, who hears of a new position, how the command handles are stacked, and what the
 * start phases hand over. Most tests call device methods or read its members inside OnDevice and
 * compare outside it. What travels as a signal, such as a receiver's registration or a broadcast,
 * is waited for. The home destination of the default bed needs a fresh program and is therefore
 * checked in a child process.
 */
#include "ConcurrentTransportHost.h"

#include "ConcurrTrnspAct_ClientConfig.h"
#include "DefaultRackDefinitions.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceTransport.h"
#include "ODF_Signal_DBVolumeRegistration.h"
#include "ObjectDefinitionFactory.h"
#include "RobotCoordTrans_FixedTool.h"
#include "VesselStateInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using ConcurrentTransportDeviceTest = ConcurrentTransportTest;

// The program's start as far as the bed's home, in a fresh program (the bed's built-in racks stay
// configured once they are): the default objects reach the block's object definitions, the bed
// configures its built-in racks from them as at its third phase, and the sixth phase hands the needle at
// the home vessel to the transport. Exits 0 when the home destination is the needle at the virtual
// positions' location 1, (140, 15) mm, without calibration, that is joints (18818.6 um, 333.823 deg), under
// the home's cookie "Home Pos Default".
void HomeDestinationOfTheDefaultBed()
{
    ConcurrentTransportHost& host = ConcurrentTransportHost::instance();
    // Starts at -1 so that the query counts as answered only if it ran and returned 0.
    int32_t answered = -1;
    ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport&) {
        // The program's two volumes, which the object device registers at its first phase.
        for (const ODF_DBVolumeDescriptor& volume :
             {ODF_DBVolumeDescriptor{"default", 1000, true, false, true}, ODF_DBVolumeDescriptor{"user", 500, true, true, false}})
            ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_DBVolumeRegistration(volume));
        // The racks can be configured only from definitions that exist, so the volumes and default
        // objects come before the bed's third phase.
        buildDefaultRackDefinitions();
        DeviceBedConfigMgr& bed = *DeviceBedConfigMgr::getInstance();
        static_cast<OpSeqDeviceGeneric&>(bed).initPhase3(nullptr);
        VesselStateInfo home;
        // The same query the counterpart test at the end expects to fail; here it has to return 0.
        answered = bed.directQueryVesselState(bed.copyHomeTRURC(), home);
    });
    // The bed must be configured by now, since this phase asks it for the home vessel.
    host.block.runPhase(6);
    bool ok = false;
    ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport&) {
        const DeviceTransport& transport = DeviceTransport::instance();
        const RobotCoordinateTranslation_Base& home = *transport.basicHomeDestination;
        const std::string cookie = transport.basicHomeCookie.toString();
        // Only the exit code reaches the parent test, so the values compared below are printed to
        // show which of them was wrong.
        std::fprintf(stderr, "query %d\n%s\n%s\n", answered, home.toStringWithParams("").c_str(), cookie.c_str());
        // The Cartesian target is given exactly, hence the tolerance of 1e-6 um. The joint values
        // are rounded figures and are allowed 0.01 um and 0.001 degrees.
        ok = answered == 0 && home.tool().Name == "Needle-T" && home.rcp().Theta_corr == 0.0 &&
             home.rcp().Radius_corr == 0.0 && std::abs(home.xyz().x - 140000.0) < 1e-6 &&
             std::abs(home.xyz().y - 15000.0) < 1e-6 && std::abs(home.ytz().y - 18818.6) < 0.01 &&
             std::abs(home.ytz().theta - 333.823) < 0.001 &&
             cookie == "TRURC=(T=-1,R=1,U=1,R=1,C=1),UM='Home Pos Default',UP1=0";
    });
    // Ends the process at once, without destructors of static objects or exit handlers, so the
    // host that is still running cannot change the exit code.
    std::_Exit(ok ? 0 : 1);
}
}  // namespace

// Runs the check above in a child process. The bed configured there does not exist in this one,
// which the test of the unanswered home relies on.
TEST(ConcurrentTransportHomeDeathTest, AtTheSixthPhaseTheNeedleAtTheBedsHomeVesselBecomesTheHomeDestination)
{
    // In this style the child starts the test program anew instead of continuing a fork of it,
    // which gives the fresh start and avoids copying a process with running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any output on stderr; the exit code alone decides.
    EXPECT_EXIT(HomeDestinationOfTheDefaultBed(), testing::ExitedWithCode(0), "");
}

// A client is registered by the first query for its key, and later queries return what is stored
// unless they ask to overwrite.
TEST_F(ConcurrentTransportDeviceTest, ClientsAreRegisteredOnceUnlessOverwritten)
{
    // An empty ID becomes "C" and the key, and group 0 becomes 6. So key 42 starts as "C42" in
    // group 6, keeps that against "Sampler" until overwriting is asked for, and falls back to the
    // defaults when it is overwritten with empty values. The rows build on each other.
    const struct
    {
        int32_t key;
        std::string id;
        int32_t group;
        bool overwrite;
        std::string expectedId;
        int32_t expectedGroup;
    } steps[] = {
        {42, "", 0, false, "C42", 6},
        {42, "Sampler", 3, false, "C42", 6},
        {42, "Sampler", 3, true, "Sampler", 3},
        {42, "", 0, false, "Sampler", 3},
        {42, "", 0, true, "C42", 6},
        {-1003, "FracCol_Cosy", 4, false, "FracCol_Cosy", 4},
        {-1003, "Other", 5, false, "FracCol_Cosy", 4},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const auto& step = steps[i];
        SCOPED_TRACE(i);
        std::string id;
        int32_t group = 0;
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            id = device.queryAndRegisterClientID(step.key, step.id, step.overwrite);
            group = device.queryAndRegisterClientECGroup(step.key, step.group, step.overwrite);
        });
        EXPECT_EQ(id, step.expectedId);
        EXPECT_EQ(group, step.expectedGroup);
    }
    std::string dump;
    ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) { dump = device.clientConfigText(); });
    // The clients are listed by rising key, so -1003 comes before 42 although it was registered
    // last.
    EXPECT_EQ(dump, "DeviceConcurrentTransport: Client-config:\n"
                    " Client PID=-1003, Client ID=FracCol_Cosy, ECGroup=4\n"
                    " Client PID=42, Client ID=C42, ECGroup=6\n");
}

// A configuration action names its client by PID or by one of two placeholder keys, which the
// device turns into keys of the sender's block.
TEST_F(ConcurrentTransportDeviceTest, AClientConfigurationRegistersTheSequencerKeysOfItsBlock)
{
    ConcurrentTransportClient client(host.block.id());
    const int32_t block = host.block.id();
    // For block 3 the sequencer key becomes -1003 and the analysis key -2003. The last two rows
    // use the same PID: the first leaves the group open and gets 6, the second replaces both ID
    // and group, so a configuration always overwrites.
    const struct
    {
        int32_t clientPid;
        const char* id;
        int32_t group;
        int32_t key;
        int32_t expectedGroup;
    } cases[] = {
        {ConcurrTrnspAct_ClientConfig::SEQUENCER_KEY, "FracCol_Cosy", 4, -1000 - block, 4},
        {ConcurrTrnspAct_ClientConfig::ANALYSIS_KEY, "FracCol_CosyAnalysis", 4, -2000 - block, 4},
        {client.pid, "FracCol_Commands", 0, client.pid, 6},
        {client.pid, "FracCol_Automation", 4, client.pid, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const ReturnedAction result = client.Run(new ConcurrTrnspAct_ClientConfig(c.clientPid, c.id, c.group));
        EXPECT_EQ(result.reply, 0);
        EXPECT_EQ(result.ClientID, "") << "a configuration is not stamped";
        std::string id;
        int32_t group = 0;
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            // For a key that was not registered the subscript creates an empty ID and group 0,
            // which then fail the comparisons below.
            id = device.clientIDs[c.key];
            group = device.clientECGroups[c.key];
        });
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(group, c.expectedGroup);
    }
}

// Position states 30 to 33 are other names for states that exist already: 30 stands for 0, and 31
// to 33 stand for 2.
TEST_F(ConcurrentTransportDeviceTest, TheAliasesOfHomeAndWasteAreRemapped)
{
    // The neighbours 29 and 34 show the limits of the range; they and the negative state pass
    // through unchanged.
    const struct
    {
        int32_t posState;
        int32_t remapped;
    } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {12, 12}, {29, 29}, {30, 0}, {31, 2}, {32, 2}, {33, 2}, {34, 34}};
    for (const auto& c : cases)
    {
        const TransportPosState position(c.posState, 3, "Target", ODF_LocationAddress(1, 2));
        const TransportPosState remapped = DeviceConcurrentTransport::remapTarget(position);
        EXPECT_EQ(remapped.PosState, c.remapped) << c.posState;
        // Only the position state may change; tool, name and location still describe the target
        // that was asked for.
        EXPECT_EQ(remapped.Tool, 3);
        EXPECT_EQ(remapped.Name, "Target");
        EXPECT_EQ(remapped.TRURC, position.TRURC);
    }
}

// Both functions are static and judge plain values, so no device state is set up.
TEST_F(ConcurrentTransportDeviceTest, TheVesselsAccessByteAndTheValveStateDecideWhetherATargetMatches)
{
    // Bit 0 of the byte admits tool 1 and bit 1 admits tool 2, and a byte of 0 restricts nothing.
    // Byte 2 therefore refuses tool 1 but byte 3 accepts it. Tools 0 and 3 match whichever bit is
    // set.
    const struct
    {
        uint8_t accessByte;
        int32_t tool;
        bool matches;
    } access[] = {
        {0, 1, true}, {1, 1, true},  {2, 1, false}, {3, 1, true}, {0, 2, true}, {1, 2, false}, {2, 2, true},
        {3, 2, true}, {1, 3, true},  {2, 3, true},  {1, 0, true}, {2, 0, true},
    };
    for (const auto& c : access)
        EXPECT_EQ(DeviceConcurrentTransport::accessMatches(c.accessByte, c.tool), c.matches)
            << "byte " << int(c.accessByte) << " tool " << c.tool;

    // With the valve open only position state 1 still matches; the other states need it closed.
    // State 1 matches either way.
    const struct
    {
        int32_t posState;
        bool valveOpen;
        bool matches;
    } toolState[] = {{1, true, true}, {1, false, true}, {0, true, false}, {0, false, true},
                     {2, true, false}, {3, true, false}, {11, true, false}, {12, false, true}};
    for (const auto& c : toolState)
        EXPECT_EQ(DeviceConcurrentTransport::toolStateMatches(c.posState, c.valveOpen), c.matches)
            << "PosState " << c.posState << " valve " << c.valveOpen;
}

// The client that caused a move is left out of its broadcast; a broadcast without a requester goes
// to everyone.
TEST_F(ConcurrentTransportDeviceTest, APositionReachesEveryReceiverButTheRequesters)
{
    ConcurrentTransportClient sampler(host.block.id());
    ConcurrentTransportClient requester(host.block.id());
    ConcurrentTransportClient collector(host.block.id());
    for (ConcurrentTransportClient* client : {&sampler, &requester, &collector})
        registerPositionReceiver(client->pid, client);
    // The registrations reach the device as signals. Without this wait the first broadcast could
    // miss a receiver.
    ASSERT_TRUE(WaitUntil([&] {
        size_t count = 0;
        ConcurrentTransportHost::OnDevice(
            [&](DeviceConcurrentTransport& device) { count = device.positionReceivers.size(); });
        return count == 3;
    }));

    const TransportPosState moved(1, 1, "Vial", ODF_LocationAddress(1, 1));
    // The second argument is the receiver to leave out.
    ConcurrentTransportHost::OnDevice(
        [&](DeviceConcurrentTransport& device) { device.broadcastPosition(moved, &requester); });
    const TransportPosState home(0, 1, "Home", ODF_LocationAddress());
    ConcurrentTransportHost::OnDevice(
        [&](DeviceConcurrentTransport& device) { device.broadcastPosition(home, nullptr); });

    // Positions are compared as text, in the order in which they were sent.
    const std::vector<std::string> both = {moved.toString(), home.toString()};
    EXPECT_TRUE(WaitUntil([&] { return sampler.Positions() == both && collector.Positions() == both; }));
    // The two broadcasts reach each receiver in order: the requester has the second one alone.
    EXPECT_TRUE(WaitUntil([&] { return !requester.Positions().empty(); }));
    EXPECT_EQ(requester.Positions(), std::vector<std::string>{home.toString()});
}

// All handles on the stack belong to the client whose push found it empty, and the stack has no
// owner (-1) when it is empty.
TEST_F(ConcurrentTransportDeviceTest, TheCommandHandlesAreAStackOfOneClient)
{
    // While key 5 owns the stack, a push under key 7 lands on top of it without changing the
    // owner: 5 then sees 1002 and 7 still sees 0. Two pops bring back 1001 and then nothing, and a
    // third does no harm. Only then can key 7 become the owner. The reset removes 1003 and 1004
    // together.
    const struct
    {
        const char* operation;
        int32_t key;
        int32_t handle;
        int32_t topForKey;
        int32_t topFor7;
        int32_t ownerAfter;
    } steps[] = {
        {"top", 5, 0, 0, 0, -1},
        {"push", 5, 1001, 1001, 0, 5},
        {"push", 7, 1002, 1002, 0, 5},
        {"pop", 5, 0, 1001, 0, 5},
        {"pop", 5, 0, 0, 0, -1},
        {"pop", 5, 0, 0, 0, -1},
        {"push", 7, 1003, 1003, 1003, 7},
        {"push", 7, 1004, 1004, 1004, 7},
        {"reset", 7, 0, 0, 0, -1},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const auto& step = steps[i];
        SCOPED_TRACE(std::to_string(i) + " " + step.operation);
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            const std::string operation = step.operation;
            if (operation == "push")
                device.pushCommandHandle(step.key, step.handle);
            else if (operation == "pop")
                device.popCommandHandle(false);
            else if (operation == "reset")
                device.popCommandHandle(true);
            const int32_t owner = device.commandClientKey;
            // The top is asked for under the owner's key if there is one, and otherwise under the
            // row's key, which must then give 0.
            EXPECT_EQ(device.commandHandle(owner == -1 ? step.key : owner), step.topForKey);
            EXPECT_EQ(device.commandHandle(7), step.topFor7);
            EXPECT_EQ(owner, step.ownerAfter);
        });
    }
}

// The process that hosts the device is a client like the others and gets its name and group by
// itself.
TEST_F(ConcurrentTransportDeviceTest, TheDevicesOwnProcessRegistersAsAClientAtTheThirdPhase)
{
    host.block.runPhase(3);
    const int32_t hostPid = host.process->GetPid();
    // The registration is not complete when the phase call returns, so the maps are polled.
    EXPECT_TRUE(WaitUntil([&] {
        std::string id;
        int32_t group = 0;
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            // Counting first keeps the polling from adding an empty entry for a key that is not
            // registered yet.
            id = device.clientIDs.count(hostPid) != 0 ? device.clientIDs[hostPid] : "";
            group = device.clientECGroups.count(hostPid) != 0 ? device.clientECGroups[hostPid] : 0;
        });
        return id == "ConcurrentTransportAccess" && group == 6;
    }));
}

// At the sixth phase the needle at the bed's home vessel would become the transport's home destination;
// here the bed has not published its virtual positions, so the home is not answered and the destination
// stays as it was.
TEST_F(ConcurrentTransportDeviceTest, AnUnansweredHomeLeavesTheTransportsHomeDestination)
{
    // The transport outlives this test, so its home destination may hold anything at the start;
    // the test therefore sets a known one.
    DeviceTransport& transport = DeviceTransport::instance();
    // Reads destination and cookie as one text on the device's side, so that a change of either
    // shows in the comparison.
    auto destination = [&] {
        std::string text;
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport&) {
            text = transport.basicHomeDestination->toString("") + " " + transport.basicHomeCookie.toString();
        });
        return text;
    };
    ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport&) {
        DeviceBedConfigMgr& bed = *DeviceBedConfigMgr::getInstance();
        VesselStateInfo vessel;
        // The condition the test rests on: the bed must not answer the home query. If it did, the
        // marker below would not be set.
        ASSERT_NE(bed.directQueryVesselState(bed.copyHomeTRURC(), vessel), 0);
        // A destination and cookie that the sixth phase would not produce itself, so that an
        // overwrite is certain to be noticed.
        transport.setHomeDestination(RobotCoordTrans_Needle(), CTALP("untouched", 7));
    });
    const std::string untouched = destination();
    host.block.runPhase(6);
    EXPECT_EQ(destination(), untouched);
    // Makes sure that the text compared above was the marker and not already the default home.
    EXPECT_EQ(untouched.find("Home Pos Default"), std::string::npos);
}
