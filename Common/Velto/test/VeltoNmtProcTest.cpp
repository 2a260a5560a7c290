#include "VeltoNmtProc.h"

#include "IdentityMessageSig.h"
#include "NmtMessages.h"
#include "NmtRegSig.h"
#include "SlaveNodeNumberSig.h"
#include "VeltoDummySig.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoRouterDataSig.h"
#include "VeltoStartSig.h"
#include "VersionInfo.h"

#include "BusTestSupport.h"
#include "FileSystemForcedLines.h"
#include "PanicRecorder.h"
#include "TestModuleIdentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Network management of one block with collectors for its router and for a client on channel 9. Every
// tick ends a response window and is a life tick.
struct NmtHarness
{
    NmtHarness() : ticks(100, 0, 0), router(routerOwner, "NmtTestRouter"), client(clientOwner, "NmtTestClient")
    {
        // The module's identity, from which network management takes its unique id.
        EXPECT_TRUE(TestModuleIdentity::Identify());
        nmt.Setup(router.pid, false);
        nmtProcess = std::make_unique<BusProcess>(nmt, "VeltoNmtProcess");
        Send(new VeltoGenericRegSig(client.pid, 9));
    }
    ~NmtHarness() { nmtProcess.reset(); }

    void Send(SigBase* signal) { OSUtil::Send(signal, nmtProcess->pid); }
    void Tick() { ManualTicks::Tick(nmtProcess->pid); }
    // Start, open network, request, no answer: number 0, connected.
    void ConnectAlone()
    {
        Send(new VeltoStartSig);
        Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
        Tick();  // NNR
        Tick();  // window over: number 0
        Tick();  // connected
        Sync();
    }
    // A transfer of three bytes from the client on channel 9 to node 5.
    VeltoGenericDataSig* MakeData()
    {
        auto* data = new VeltoGenericDataSig;
        data->SetData(new uint8_t[3]{1, 2, 3}, 3);
        data->channel = 9;
        data->destination = 5;
        data->clientPid = client.pid;
        return data;
    }
    // Waits until the process has handled everything sent to it before, and its router and its client
    // have taken everything it sent them. A transfer in for the client's channel from a node no test
    // uses reaches the client after everything the process sent the client before; a mark sent to the
    // router after that reaches it after everything the process sent the router.
    void Sync()
    {
        const size_t marks = ClientMarks();
        const uint8_t mark = 0;
        Send(new VeltoRouterDataSig(9, MARK_NODE, 0, &mark, 1));
        ASSERT_TRUE(WaitUntil([&] { return ClientMarks() > marks; }, "the mark at the client"));
        const size_t routed = Sent<VeltoDummySig>().size();
        OSUtil::Send(new VeltoDummySig, router.pid);
        ASSERT_TRUE(WaitUntil([&] { return Sent<VeltoDummySig>().size() > routed; }, "the mark at the router"));
    }
    // Every T that owner has taken.
    template <class T>
    static std::vector<T*> Taken(CollectorProcess& owner)
    {
        return owner.All<T>();
    }
    template <class T>
    std::vector<T*> Sent()
    {
        return Taken<T>(routerOwner);
    }
    size_t ClientMarks()
    {
        const std::vector<VeltoGenericDataSig*> data = Taken<VeltoGenericDataSig>(clientOwner);
        return static_cast<size_t>(std::count_if(data.begin(), data.end(),
                                                 [](const VeltoGenericDataSig* in) { return in->node == MARK_NODE; }));
    }
    // "kind node" of every notice the client got.
    std::vector<std::string> Notices()
    {
        std::vector<std::string> notices;
        for (const VeltoGenericNetSig* notice : Taken<VeltoGenericNetSig>(clientOwner))
            notices.push_back(std::to_string(notice->GetKind()) + " " + std::to_string(notice->GetNodeNumber()));
        return notices;
    }
    // "node type:serial" of every new node the client was told of.
    std::vector<std::string> NewNodes()
    {
        std::vector<std::string> nodes;
        for (const VeltoGenericNetSig* notice : Taken<VeltoGenericNetSig>(clientOwner))
            if (notice->GetKind() == VeltoNmtProc::NOTICE_NEW_NODE)
                nodes.push_back(std::to_string(notice->GetNodeNumber()) + " " + notice->GetTypeText() + ":" +
                                notice->GetSerialText());
        return nodes;
    }

    // The sender of the marks of Sync: no node number.
    static constexpr uint32_t MARK_NODE = VELTO_NO_NODE;
    ManualTicks ticks;
    CollectorProcess routerOwner;
    CollectorProcess clientOwner;
    BusProcess router;
    BusProcess client;
    VeltoNmtProc nmt;
    std::unique_ptr<BusProcess> nmtProcess;
};
} // namespace

TEST(VeltoNmtProc, AManagerAloneOnTheBusTakesNumberZeroAndAnnouncesItself)
{
    NmtHarness harness;
    harness.Send(new VeltoStartSig);
    harness.Tick();  // the network is not open yet: no request
    harness.Sync();
    EXPECT_TRUE(harness.Sent<NodeNumberReqSig>().empty());
    harness.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
    harness.Tick();  // NNR
    harness.Tick();  // window over: number 0
    harness.Tick();  // connected
    harness.Sync();
    ASSERT_EQ(1u, harness.Sent<NodeNumberReqSig>().size());
    std::vector<NmtRegSig*> registrations = harness.Sent<NmtRegSig>();
    ASSERT_EQ(2u, registrations.size());
    EXPECT_EQ(NmtRegSig::NODE_REGISTER, registrations[0]->GetKind());
    EXPECT_EQ(NmtRegSig::NODE_CONNECT, registrations[1]->GetKind());
    EXPECT_EQ(0u, registrations[1]->GetNode());
    ASSERT_EQ(1u, harness.Sent<AliveMessageSig>().size());
    EXPECT_EQ(0u, harness.Sent<AliveMessageSig>()[0]->GetNode());
    EXPECT_EQ(1u, harness.Sent<IdentityMessageSig>().size());
    EXPECT_EQ((std::vector<std::string>{"0 0"}), harness.Notices());
    // Alone and never having seen another node, it sends AM on every life tick.
    harness.Tick();
    harness.Sync();
    EXPECT_EQ(2u, harness.Sent<AliveMessageSig>().size());
}

TEST(VeltoNmtProc, TheManagerAssignsNumbersAndWarnsOfAKnownNodeThatCannotRestart)
{
    NmtHarness harness;
    harness.ConnectAlone();
    harness.Send(new NodeNumberReqSig(0xABCD, 0x00C0));
    harness.Sync();
    ASSERT_EQ(1u, harness.Sent<NodeNumberAssignSig>().size());
    EXPECT_EQ(1u, harness.Sent<NodeNumberAssignSig>()[0]->GetNodeNumber());
    // The same node asks again (it restarted): the same number.
    harness.Send(new NodeNumberReqSig(0xABCD, 0x00C0));
    harness.Sync();
    ASSERT_EQ(2u, harness.Sent<NodeNumberAssignSig>().size());
    EXPECT_EQ(1u, harness.Sent<NodeNumberAssignSig>()[1]->GetNodeNumber());
    // Without the restart attribute it is warned instead.
    harness.Send(new NodeNumberReqSig(0xABCD, 0x0080));
    harness.Sync();
    ASSERT_EQ(1u, harness.Sent<NodeNumberWarningSig>().size());
    EXPECT_EQ(1u, harness.Sent<NodeNumberWarningSig>()[0]->GetNodeNumber());
    // Another node gets the next free number.
    harness.Send(new NodeNumberReqSig(0x1234, 0x00C0));
    harness.Sync();
    ASSERT_EQ(3u, harness.Sent<NodeNumberAssignSig>().size());
    EXPECT_EQ(2u, harness.Sent<NodeNumberAssignSig>()[2]->GetNodeNumber());
}

TEST(VeltoNmtProc, AnAssignmentOutsideTheNodeNumbersIsNotTaken)
{
    NmtHarness harness;
    const uint32_t ownId = TestModuleIdentity::UniqueId();
    harness.Send(new VeltoStartSig);
    harness.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
    harness.Tick();  // NNR
    harness.Send(new NodeNumberAssignSig(ownId, 0x00C1, 31));
    harness.Tick();  // window over: nothing taken, so the manager takes 0
    harness.Tick();
    harness.Sync();
    std::vector<NmtRegSig*> registrations = harness.Sent<NmtRegSig>();
    ASSERT_EQ(2u, registrations.size());
    EXPECT_EQ(0u, registrations[1]->GetNode());
}

TEST(VeltoNmtProc, ANodeIsReportedWhenActiveAndGoneAfterFiveSilentLifeTicks)
{
    NmtHarness harness;
    harness.ConnectAlone();
    harness.Send(new AliveMessageSig(0x77, 0x00C1, 4, AliveMessageSig::EXTENSION));
    harness.Send(new IdentityMessageSig(4, "G9999A", "XYAAB00001"));
    harness.Sync();
    EXPECT_EQ((std::vector<std::string>{"0 0", "2 4"}), harness.Notices());
    // A new node makes it announce itself at once.
    EXPECT_EQ(2u, harness.Sent<AliveMessageSig>().size());
    for (int tick = 0; tick < 4; ++tick)
        harness.Tick();
    harness.Sync();
    EXPECT_EQ(2u, harness.Notices().size());
    harness.Tick();
    harness.Sync();
    // Gone after the fifth; then alone after having seen others: a restart.
    EXPECT_EQ((std::vector<std::string>{"0 0", "2 4", "3 4", "1 0"}), harness.Notices());
    std::vector<NmtRegSig*> registrations = harness.Sent<NmtRegSig>();
    EXPECT_EQ(NmtRegSig::NODE_DISCONNECT, registrations.back()->GetKind());
}

TEST(VeltoNmtProc, AnAliveMessageWithTheOwnNumberRestarts)
{
    NmtHarness harness;
    harness.ConnectAlone();
    harness.Send(new AliveMessageSig(0x99, 0x00C1, 0, AliveMessageSig::EXTENSION));
    harness.Send(new AliveMessageSig(0x99, 0x00C1, 31, AliveMessageSig::EXTENSION));  // out of range: dropped
    harness.Sync();
    EXPECT_EQ((std::vector<std::string>{"0 0", "1 0"}), harness.Notices());
}

// The number of its slave that reaches a node which waits for none (the bus restarted it after it had
// asked) is refused with a trace line; a connected node stays connected.
TEST(VeltoNmtProc, ASlaveNumberThatComesWhenTheNodeWaitsForNoneIsRefused)
{
    for (const bool connected : {false, true})
    {
        SCOPED_TRACE(connected);
        PanicRecorder panics;
        FileSystemForcedLines forced;
        NmtHarness harness;
        if (connected)
            harness.ConnectAlone();
        harness.Send(new SlaveNodeNumberSig(VersionInfo::GetType(), VersionInfo::GetSerialNumber(), 0));
        harness.Sync();
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
        EXPECT_EQ(std::vector<std::string>{"SlaveNodeNumberSig-Handler: not awaiting sig"}, forced.Get());
        EXPECT_EQ(connected ? std::vector<std::string>{"0 0"} : std::vector<std::string>{}, harness.Notices());
    }
}

TEST(VeltoNmtProc, ClientDataGoesOutOnlyWhenConnected)
{
    NmtHarness harness;
    harness.Send(harness.MakeData());
    ASSERT_TRUE(harness.clientOwner.WaitForCount(1));
    EXPECT_EQ(VELTO_ERR_NO_NODE_NUMBER, harness.clientOwner.At<VeltoGenericDataSig>(0)->error);
    harness.ConnectAlone();
    harness.Send(harness.MakeData());
    harness.Sync();
    std::vector<VeltoRouterDataSig*> transfers = harness.Sent<VeltoRouterDataSig>();
    ASSERT_EQ(1u, transfers.size());
    EXPECT_EQ(0u, transfers[0]->GetNode());
    EXPECT_EQ(5u, transfers[0]->GetDestination());
    EXPECT_EQ(3, transfers[0]->GetBuffer()[2]);
    // A transfer for the client's channel reaches it.
    const uint8_t payload[2] = {7, 8};
    harness.Send(new VeltoRouterDataSig(9, 4, 0, payload, 2));
    harness.Sync();
    VeltoGenericDataSig* delivered = nullptr;
    for (size_t i = 0; i < harness.clientOwner.Count(); ++i)
        if (auto* data = harness.clientOwner.At<VeltoGenericDataSig>(i); data != nullptr && data->node == 4)
            delivered = data;
    ASSERT_NE(nullptr, delivered);
    EXPECT_EQ(2u, delivered->length);
}

TEST(VeltoNmtProc, OfTwoNodesThatDeferToEachOtherTheLowerUniqueIdGoesOn)
{
    for (const bool ownIsLower : {true, false})
    {
        SCOPED_TRACE(ownIsLower);
        NmtHarness harness;
        const uint32_t ownId = TestModuleIdentity::UniqueId();
        harness.Send(new VeltoStartSig);
        harness.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
        harness.Tick();  // NNR
        // The competitor's request is stamped when it is made: it is made once ours is out, so that it
        // arrives as the later one and we defer.
        ASSERT_TRUE(WaitUntil([&] { return harness.Sent<NodeNumberReqSig>().size() == 1; }, "our request"));
        harness.Send(new NodeNumberReqSig(ownIsLower ? ownId + 1 : ownId - 1, 0x00C1));
        harness.Tick();  // window over: deferred
        harness.Tick();  // one more window
        harness.Tick();
        const size_t registrations = ownIsLower ? 2u : 1u;
        ASSERT_TRUE(WaitUntil([&] { return harness.Sent<NmtRegSig>().size() >= registrations; }, "registrations"));
        harness.Sync();
        EXPECT_EQ(registrations, harness.Sent<NmtRegSig>().size());
        EXPECT_EQ(1u, harness.Sent<NodeNumberReqSig>().size());  // no repeated request meanwhile
    }
}

// Node 4 passes from one core to another of the same module (same serial, types G9999A before and
// G9998A after), while the observer is connected or while it waits for a number of its own after a
// restart: messages of the former holder still arrive among the new holder's. The list names node 4
// after the new holder, whose alive messages it has.
TEST(VeltoNmtProc, AnEntryTakesTheIdentityOfTheNodeWhoseAliveMessagesItHas)
{
    struct Message
    {
        const char* kind;  // "AM" or "IM"
        const char* type;  // of the sender
    };
    const struct
    {
        const char* name;
        bool waiting;  // the messages come while the observer waits for its number
        std::vector<Message> messages;
    } cases[] = {
        {"former holder's IM before the new holder's AM",
         false,
         {{"IM", "G9999A"}, {"AM", "G9998A"}, {"IM", "G9998A"}}},
        {"the same, while waiting", true, {{"IM", "G9999A"}, {"AM", "G9998A"}, {"IM", "G9998A"}}},
        {"former holder alive while waiting",
         true,
         {{"AM", "G9999A"}, {"IM", "G9999A"}, {"AM", "G9998A"}, {"IM", "G9998A"}}},
        {"the holder's own IM before its AM", false, {{"IM", "G9998A"}, {"AM", "G9998A"}}},
        {"former holder's IM between the new holder's AM and IM, while waiting",
         true,
         {{"AM", "G9998A"}, {"IM", "G9999A"}, {"IM", "G9998A"}}},
        {"former holder's IM after the new holder's", false, {{"AM", "G9998A"}, {"IM", "G9998A"}, {"IM", "G9999A"}}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        NmtHarness harness;
        if (test.waiting)
        {
            harness.Send(new VeltoStartSig);
            harness.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
            harness.Tick();  // NNR
        }
        else
            harness.ConnectAlone();
        for (const Message& message : test.messages)
        {
            if (std::string(message.kind) == "AM")
                harness.Send(new AliveMessageSig(VersionInfo::MakeUniqueId(message.type, "XYAAB00001"), 0x00C1, 4,
                                                 AliveMessageSig::EXTENSION));
            else
                harness.Send(new IdentityMessageSig(4, message.type, "XYAAB00001"));
        }
        if (test.waiting)
        {
            harness.Tick();  // window over with other traffic: request again
            harness.Tick();  // NNR
            harness.Tick();  // window over, no answer: number 0
            harness.Tick();  // connected, every known node reported
        }
        harness.Sync();
        EXPECT_EQ((std::vector<std::string>{"4 G9998A:XYAAB00001"}), harness.NewNodes());
    }
}

// The former holder's IM comes after the new holder's AM, and has the node reported under its name; the
// new holder's own IM, which follows its AM, names it anew: its clients learn the node gone and new
// again. A later IM of the former holder changes nothing.
TEST(VeltoNmtProc, AFormerHoldersIdentityAfterTheNewHoldersAliveMessageGivesWayToTheHoldersOwn)
{
    NmtHarness harness;
    harness.ConnectAlone();
    harness.Send(
        new AliveMessageSig(VersionInfo::MakeUniqueId("G9998A", "XYAAB00001"), 0x00C1, 4, AliveMessageSig::EXTENSION));
    harness.Send(new IdentityMessageSig(4, "G9999A", "XYAAB00001"));
    harness.Send(new IdentityMessageSig(4, "G9998A", "XYAAB00001"));
    harness.Send(new IdentityMessageSig(4, "G9999A", "XYAAB00001"));
    harness.Sync();
    EXPECT_EQ((std::vector<std::string>{"4 G9999A:XYAAB00001", "4 G9998A:XYAAB00001"}), harness.NewNodes());
    EXPECT_EQ((std::vector<std::string>{"0 0", "2 4", "3 4", "2 4"}), harness.Notices());
}

// Node 4 is alive but not yet identified when another node takes it over: the entry is the new
// holder's, so that the new holder's request after a restart finds its old number.
TEST(VeltoNmtProc, ANumberThatChangesHandsBeforeItsNodeIsIdentifiedIsTheNewHolders)
{
    NmtHarness harness;
    harness.ConnectAlone();
    const uint32_t former = VersionInfo::MakeUniqueId("G9999A", "XYAAB00001");
    const uint32_t holder = VersionInfo::MakeUniqueId("G9998A", "XYAAB00001");
    harness.Send(new AliveMessageSig(former, 0x00C1, 4, AliveMessageSig::EXTENSION));
    harness.Send(new AliveMessageSig(holder, 0x00C1, 4, AliveMessageSig::EXTENSION));
    harness.Send(new IdentityMessageSig(4, "G9998A", "XYAAB00001"));
    harness.Sync();
    EXPECT_EQ((std::vector<std::string>{"4 G9998A:XYAAB00001"}), harness.NewNodes());
    harness.Send(new NodeNumberReqSig(holder, 0x00C1));
    harness.Sync();
    ASSERT_EQ(1u, harness.Sent<NodeNumberAssignSig>().size());
    EXPECT_EQ(4u, harness.Sent<NodeNumberAssignSig>()[0]->GetNodeNumber());
    EXPECT_EQ((std::vector<std::string>{"0 0", "2 4", "3 4"}), harness.Notices());
}

namespace
{
std::string OwnName()
{
    return VersionInfo::GetType(-1) + ":" + VersionInfo::GetSerialNumber(-1);
}

uint32_t OwnUniqueId()
{
    return VersionInfo::MakeUniqueId(VersionInfo::GetType(-1), VersionInfo::GetSerialNumber(-1));
}

// The alive and identity messages a node of the own identity sends under node.
void ClaimUnder(NmtHarness& harness, uint32_t node, bool alive, bool identity)
{
    if (alive)
        harness.Send(new AliveMessageSig(OwnUniqueId(), 0x00C1, node, AliveMessageSig::EXTENSION));
    if (identity)
        harness.Send(new IdentityMessageSig(node, VersionInfo::GetType(-1), VersionInfo::GetSerialNumber(-1)));
}

// Whether the node has given its number up.
bool Disconnected(NmtHarness& harness)
{
    for (const NmtRegSig* registration : harness.Sent<NmtRegSig>())
        if (registration->GetKind() == NmtRegSig::NODE_DISCONNECT)
            return true;
    return false;
}
} // namespace

// Messages of the node's own identity from the bus end nothing: a connected node keeps its number, gives
// it to no one and announces itself at once, and each finding's line goes out once a response window
// however many copies of the node's own messages come back.
TEST(VeltoNmtProc, ItsOwnIdentityFromTheBusKeepsAConnectedNodeWhichAnnouncesItself)
{
    PanicRecorder panics;
    FileSystemForcedLines forced;
    NmtHarness harness;
    harness.ConnectAlone();
    const size_t alive = harness.Sent<AliveMessageSig>().size();
    const size_t identities = harness.Sent<IdentityMessageSig>().size();
    harness.Send(new NodeNumberReqSig(OwnUniqueId(), 0x00C1));
    harness.Send(new AliveMessageSig(OwnUniqueId(), 0x00C1, 0, AliveMessageSig::EXTENSION));
    harness.Send(new AliveMessageSig(0x77, 0x00C1, 4, AliveMessageSig::EXTENSION));
    ClaimUnder(harness, 4, false, true);
    harness.Sync();
    // Within a window of the first, more copies are answered, but not traced again.
    VeltoTiming::Set(100, 60000, 0);
    for (int copy = 0; copy < 3; ++copy)
        harness.Send(new NodeNumberReqSig(OwnUniqueId(), 0x00C1));
    harness.Sync();
    EXPECT_TRUE(harness.Sent<NodeNumberAssignSig>().empty());
    // Once for each of the six findings, once for the new node.
    EXPECT_EQ(alive + 7, harness.Sent<AliveMessageSig>().size());
    EXPECT_EQ(identities + 7, harness.Sent<IdentityMessageSig>().size());
    EXPECT_FALSE(Disconnected(harness));
    EXPECT_EQ((std::vector<std::string>{"0 0"}), harness.Notices());
    EXPECT_EQ((std::vector<std::string>{"NodeNumberReqSig: identical node on bus " + OwnName(),
                                        "AliveMessageSig: identical node on bus " + OwnName(),
                                        "IdentityMessageSig: identical node on bus " + OwnName()}),
              forced.Get());
    EXPECT_TRUE(panics.Texts().empty());
}

// A node on its way to a number, or connected just now, leaves the bus for a node of its identity once
// that node's claim stands: its alive and its identity message under one number. A single message of
// the own identity, or two under different numbers, are copies of the node's own come back: it goes on.
TEST(VeltoNmtProc, ANodeLeavesTheBusOnlyForAClaimOfItsIdentityUnderOneNumber)
{
    struct Case
    {
        const char* name;
        bool connected;
        bool alive;
        bool identity;
        uint32_t identityNode;
        bool leaves;
    };
    const Case cases[] = {
        {"requesting, both under 4", false, true, true, 4, true},
        {"requesting, identity only", false, false, true, 4, false},
        {"requesting, alive only", false, true, false, 4, false},
        {"requesting, under 4 and 5", false, true, true, 5, false},
        {"connected now, both under its number", true, true, true, 0, true},
        {"connected now, alive only", true, true, false, 0, false},
        {"connected now, identity only", true, false, true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PanicRecorder panics;
        NmtHarness harness;
        if (c.connected)
            harness.ConnectAlone();
        else
        {
            harness.Send(new VeltoStartSig);
            harness.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
            harness.Tick();  // NNR
        }
        VeltoTiming::Set(100, 60000, 0);
        const uint32_t claimed = c.connected ? 0 : 4;
        ClaimUnder(harness, claimed, c.alive, false);
        if (c.identity)
            ClaimUnder(harness, c.identityNode, false, true);
        harness.Sync();
        EXPECT_EQ(c.leaves && c.connected, Disconnected(harness));
        std::vector<std::string> notices;
        if (c.connected)
            notices = c.leaves ? std::vector<std::string>{"0 0", "1 0"} : std::vector<std::string>{"0 0"};
        EXPECT_EQ(notices, harness.Notices());
        // A node off the bus says nothing on the bus while the other one may still be there; one on it goes
        // on once its windows end: it announces itself, or asks for a number again when it finds itself
        // alone.
        VeltoTiming::Set(100, c.leaves ? 60000 : 0, 0);
        const size_t said = harness.Sent<AliveMessageSig>().size() + harness.Sent<NodeNumberReqSig>().size();
        harness.Tick();
        harness.Tick();
        harness.Sync();
        EXPECT_EQ(!c.leaves, harness.Sent<AliveMessageSig>().size() + harness.Sent<NodeNumberReqSig>().size() > said);
        EXPECT_TRUE(panics.Texts().empty());
    }
}

// Off the bus the node takes part in nothing while the node of its identity is heard: neither the
// windows, nor a new network, nor a restart for all bring it back. Once that node has been silent for as
// long as the life list waits for any node, it asks for a number again.
TEST(VeltoNmtProc, ANodeOffTheBusAsksForANumberAgainOnceTheNodeOfItsIdentityIsSilent)
{
    PanicRecorder panics;
    FileSystemForcedLines forced;
    NmtHarness harness;
    harness.Send(new VeltoStartSig);
    harness.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
    harness.Tick();  // NNR
    VeltoTiming::Set(100, 60000, 0);
    ClaimUnder(harness, 4, true, true);
    harness.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_CLOSED, 128, 7));
    harness.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
    harness.Send(new NodeControlSig(128, 128, NodeControlSig::CONTROL_RESTART, 0));
    for (int tick = 0; tick < 4; ++tick)
    {
        ClaimUnder(harness, 4, true, false);
        harness.Tick();
    }
    harness.Sync();
    EXPECT_EQ(1u, harness.Sent<NodeNumberReqSig>().size());
    EXPECT_TRUE(harness.Sent<AliveMessageSig>().empty());
    EXPECT_TRUE(harness.Notices().empty());
    // Five windows of a millisecond without the other node.
    VeltoTiming::Set(100, 1, 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            harness.Tick();
            harness.Sync();
            return harness.Sent<NodeNumberReqSig>().size() == 2;
        },
        "the node's request for a number again"));
    EXPECT_EQ((std::vector<std::string>{"IdentityMessageSig: identical node on bus " + OwnName(),
                                        "NmtProc: " + OwnName() +
                                            " leaves the bus, which has a node of its identity; the module runs on "
                                            "without it",
                                        "NmtProc: " + OwnName() +
                                            " asks for a number again: no node of its identity is left on the bus"}),
              forced.Get());
    EXPECT_TRUE(panics.Texts().empty());
}

// A kill message from the bus, for this node or for all, is refused with its line: the node stays
// connected and the program runs on.
TEST(VeltoNmtProc, AKillMessageFromTheBusIsRefusedWithATraceLine)
{
    for (const uint32_t target : {0u, 128u})
    {
        SCOPED_TRACE(target);
        PanicRecorder panics;
        FileSystemForcedLines forced;
        NmtHarness harness;
        harness.ConnectAlone();
        harness.Send(new NodeControlSig(128, target, NodeControlSig::CONTROL_KILL, 0));
        harness.Sync();
        EXPECT_TRUE(panics.Texts().empty());
        EXPECT_EQ(std::vector<std::string>{"NodeControlSig: got kill message"}, forced.Get());
        EXPECT_FALSE(Disconnected(harness));
    }
}
