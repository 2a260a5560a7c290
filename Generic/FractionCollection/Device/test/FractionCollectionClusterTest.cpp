/*
 * Runs fraction collector clusters in processes of their own and checks their roles, activity,
 * valve commands, fraction events and recovery state. A Member wraps one cluster: the test thread
 * sends it bodies to run, cluster events are handled on that same thread, and other signals are
 * kept for the checks. TwoMembers sets up both sides, but a master and a slave exist only after
 * join(). What crosses the brokers arrives later, so checks on the far side wait for it, while a
 * member's own state can be read as soon as in() returns.
 */
#include "CanSlaveValveSig.h"
#include "ConnectSig.h"
#include "FCClusterBroadcastSig.h"
#include "FractionTrigger.h"
#include "ControllerBlock.h"
#include "FCClusterOverfillFromOtherMemberSig.h"
#include "FCClusterRemoteSig.h"
#include "FCClusterSetErrorOnBeginOfNextFractionSig.h"
#include "FCClusterThisMemberBecameActiveSig.h"
#include "FractionCollectionCluster.h"
#include "FractionCollectionHWActivitySig.h"
#include "InstructionSignal.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "RegUserSig.h"
#include "RemoteDqnValvePosSig.h"
#include "RemoteValvePositionSig.h"
#include "RemoteBrokerHarness.h"
#include "RequestConnectSig.h"
#include "ServiceInfoSig.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "TwoBrokerNodes.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Two collectors, each in a block of its own with an event controller, on two brokers whose buses carry
// the cluster events between them.
namespace
{
// A body for the thread of a member's process.
class ClusterTestCallSig : public SigBase
{
    TYPED_OBJECT(ClusterTestCallSig)

public:
    ClusterTestCallSig(std::function<void()> body, std::shared_ptr<std::atomic<bool>> done)
        : body(std::move(body)), done(std::move(done))
    {
    }
    std::function<void()> body;
    // Shared with the waiting thread: if its wait runs out, the flag still exists when a late call
    // sets it.
    std::shared_ptr<std::atomic<bool>> done;
};
}  // namespace

// The unnamed namespace is closed around this line so that the definition stands at file scope;
// the class name is still found there, as members of an unnamed namespace are visible in the scope
// around it.
TYPED_OBJECT_DEFINE(ClusterTestCallSig, SigBase, SignalType::KIND_SIGNAL, "ClusterTestCallSig")

namespace
{
using Nodes = TwoBrokerNodes;

// A collector's process: it hands received cluster events to its cluster, runs the test's bodies on its
// thread and keeps every other signal. The cluster sends its local signals to this process too.
class Member
{
    static inline const std::function<void()> NOTHING = [] {};

public:
    Member(const char* name, int32_t block, int32_t broker, const KeepingPeer& parser) : broker(broker)
    {
        // The handler is set before the process is started below, as signals may arrive from then
        // on.
        process.onSignal = [this](SigBase* received) {
            if (auto* call = signalCast<ClusterTestCallSig>(received))
            {
                // The flag follows the body, so what the body wrote is visible to the test thread
                // once it sees the flag. The signal is freed last because it holds both.
                call->body();
                *call->done = true;
                call->free();
                return;
            }
            if (auto* event = signalCast<FCClusterRemoteSig>(received))
            {
                // Handled on the same thread as the test bodies, so the cluster needs no lock. The
                // kept signals do, as the test thread reads them while this thread adds more.
                cluster.handleFCClusterRemoteSig(*event);
                event->free();
                return;
            }
            std::lock_guard<std::mutex> guard(lock);
            kept.emplace_back(received);
        };
        scoped = std::make_unique<ScopedProcess>(process, name, block);
        in([&] {
            // The partners have to be known before registerCluster(), which already sends: a lone
            // collector reports itself active and offers its service to the broker.
            cluster.setPartners(parser.pid(), broker, scoped->pid);
            cluster.registerCluster(-1);
        });
    }
    // The process stops before the cluster and the kept signals are destroyed, as its handler uses
    // both.
    ~Member() { scoped.reset(); }

    int32_t pid() const { return scoped->pid; }
    // Runs body on the member's thread and waits for it, and for what body sent to the member itself: the
    // cluster's local signals are queued behind the call, so a second, empty call ends after them.
    void in(const std::function<void()>& body)
    {
        // Not to be called from the member's own thread, which would then wait for itself. A fatal
        // assertion inside the body leaves just the body, so the test goes on after in() returns.
        for (const std::function<void()>* each : {&body, &NOTHING})
        {
            auto done = std::make_shared<std::atomic<bool>>(false);
            OSUtil::Send(new ClusterTestCallSig(*each, done), pid());
            EXPECT_TRUE(WaitUntil([&] { return done->load(); }));
        }
    }
    template <class T>
    size_t count()
    {
        std::lock_guard<std::mutex> guard(lock);
        size_t found = 0;
        for (const SignalHandle<>& signal : kept)
            found += signalCast<T>(signal.get()) != nullptr ? 1 : 0;
        return found;
    }
    // Whether a kept signal of class T holds.
    template <class T>
    bool any(const std::function<bool(T&)>& holds)
    {
        // The predicate runs with the lock held, so it must not call count() or last() on the same
        // member; the mutex is not recursive.
        std::lock_guard<std::mutex> guard(lock);
        for (const SignalHandle<>& signal : kept)
        {
            if (T* typed = signalCast<T>(signal.get()); typed != nullptr && holds(*typed))
                return true;
        }
        return false;
    }
    // Searches backwards, so the newest signal of the type wins; null if there is none. The
    // pointer stays valid after the lock is released because kept signals are not removed while
    // the member exists.
    template <class T>
    T* last()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto signal = kept.rbegin(); signal != kept.rend(); ++signal)
        {
            if (T* typed = signalCast<T>(signal->get()))
                return typed;
        }
        return nullptr;
    }
    std::string dump()
    {
        std::string text;
        in([&] { text = cluster.toString(); });
        return text;
    }
    // An unclustered collector gives 0 and a master the number of the active member. A slave gives
    // -1 while it is active itself and -2 once it has handed the activity on.
    int32_t activeCode()
    {
        int32_t code = 0;
        in([&] { code = cluster.getActiveClusterMemberCode(); });
        return code;
    }

    FractionCollectionCluster cluster;
    int32_t broker;

private:
    RecordingProcess process;
    std::mutex lock;
    std::vector<SignalHandle<>> kept;
    std::unique_ptr<ScopedProcess> scoped;
};

// Collector A on node 2 as master of collector B on node 7: A's client connection to B's "FC_Cluster".
int32_t number(Member& member)
{
    int32_t value = 0;
    member.in([&] { value = member.cluster.getMyClusterMemberNumber(); });
    return value;
}

// A block whose event controller has gone through the INIT phases.
struct RunningBlock : ControllerBlock
{
    explicit RunningBlock(const char* name) : ControllerBlock(name) { runPhases(6); }
};

// The base with the brokers is built first, then blocks and parsers, because the members take
// their ids and pids. The order of the fields decides this, not the initializer list, so the
// members must stay last.
struct TwoMembers : Nodes
{
    TwoMembers()
        : blockA("ClusterA"), blockB("ClusterB"), parserA("ParserA"), parserB("ParserB"),
          memberA("MemberA", blockA.id(), a.pid(), parserA), memberB("MemberB", blockB.id(), b.pid(), parserB)
    {
        memberA.in([&] { memberA.cluster.setOwnCollectorName(ID_A); });
        memberB.in([&] { memberB.cluster.setOwnCollectorName(ID_B); });
        // Makes A a user of "FC_Cluster" at its broker; join() waits for the service report before
        // it connects.
        auto* user = new RegUserSig();
        user->addService("FC_Cluster");
        OSUtil::SendAs(user, a.pid(), memberA.pid());
    }

    // Connects A to B's service; A becomes master with B as member 2. Answers A's end of the connection.
    uint16_t join()
    {
        // The answers about "FC_Broadcast" come as well, in any order.
        EXPECT_TRUE(WaitUntil([&] {
            return memberA.any<ServiceInfoSig>([](ServiceInfoSig& info) { return info.countModules("FC_Cluster") == 1; });
        }));
        OSUtil::SendAs(new ConnectSig("FC_Cluster", ID_B), a.pid(), memberA.pid());
        EXPECT_TRUE(WaitUntil([&] { return memberB.last<RequestConnectSig>() != nullptr; }));
        // Seen from B, rsid is B's own end of the connection and moduleId names the client. B's
        // cluster and the accepting signal both need them.
        RequestConnectSig* request = memberB.last<RequestConnectSig>();
        const uint16_t slaveEnd = request->rsid;
        const std::string client = request->moduleId;
        // B takes the slave role before the connection is accepted, so it is ready when the
        // master's first events come through.
        memberB.in([&] { EXPECT_EQ(0, memberB.cluster.slaveConnectFCMaster(client, slaveEnd)); });
        // Sending the request back with B's end accepts the connection. A's ConnectSig then brings
        // A's own end, which is the one the master has to use for this slave.
        OSUtil::SendAs(new RequestConnectSig(slaveEnd, client, request->serviceName), b.pid(), memberB.pid());
        EXPECT_TRUE(WaitUntil([&] { return memberA.last<ConnectSig>() != nullptr; }));
        const uint16_t masterEnd = memberA.last<ConnectSig>()->rsid;
        memberA.in([&] {
            // A becomes master first, then enters B under the connection's end, and then announces
            // the recovery state, which can thus reach B as well.
            EXPECT_EQ(0, memberA.cluster.masterRequestToBecomeClusterMaster("FC_Cluster", 2));
            memberA.cluster.masterAddNewSlaveToClusterMap(ID_B, 2, masterEnd);
            memberA.cluster.announceRecoveryState();
        });
        // B learns its number from an event over the connection, so it is polled until the set-up
        // has arrived.
        EXPECT_TRUE(WaitUntil([&] { return number(memberB) == 2; }));
        return masterEnd;
    }

    RunningBlock blockA;
    RunningBlock blockB;
    KeepingPeer parserA;
    KeepingPeer parserB;
    Member memberA;
    Member memberB;
};
}  // namespace

namespace
{
// Hands the event straight to the cluster on the member's thread, without a broker, so that the
// answer code can be read; the process's own handler drops that code.
int32_t reply(Member& member, int32_t event, int32_t param1)
{
    FCClusterRemoteSig signal;
    signal.setEvent(event, param1);
    int32_t code = 0;
    member.in([&] { code = member.cluster.handleRemoteEventSig(signal); });
    return code;
}
}  // namespace

// The member's constructor returns after the cluster's local signals have been kept, so the exact
// counts need no wait. The remote peer takes the broker's place here, and what it receives is
// waited for.
TEST(FractionCollectionCluster, AtStartAnUnclusteredCollectorIsActiveOnce)
{
    RunningBlock block("ClusterStart");
    KeepingPeer parser("Parser");
    KeepingPeer remote("Remote");
    Member member("Member", block.id(), remote.pid(), parser);

    EXPECT_EQ(std::vector<int32_t>{412}, block.takeTriggers());
    EXPECT_EQ(1u, member.count<FractionCollectionHWActivitySig>());
    EXPECT_EQ(FractionCollectionCluster::FC_ACTIVE, member.last<FractionCollectionHWActivitySig>()->activity);
    EXPECT_EQ(1u, member.count<FCClusterThisMemberBecameActiveSig>());
    EXPECT_EQ("FC-Cluster: un-clustered\n(mMyClusterMemberNumber: 0, mActiveClusterMember: 0)", member.dump());
    // The service is offered and the broadcasts are listened to, by the collector's process.
    ASSERT_NE(nullptr, remote.waitFor<RegUserSig>());
    EXPECT_EQ(member.pid(), remote.waitFor<RegUserSig>()->userPid());
    // A cluster event reaching an unclustered collector changes nothing.
    EXPECT_EQ(502, reply(member, FractionCollectionCluster::EVENT_ACTIVE, 0));
    EXPECT_EQ(0, member.activeCode());
}

TEST(FractionCollectionCluster, ASetUpMakesAMasterAndAnInactiveSlaveThatKnowsItsNumber)
{
    TwoMembers members;
    // Drops the triggers of the start-up, so that the checks below see the ones join() causes.
    members.blockA.takeTriggers();
    members.blockB.takeTriggers();
    members.join();

    EXPECT_EQ((std::vector<int32_t>{409, 416}), members.blockA.takeTriggers());
    EXPECT_EQ((std::vector<int32_t>{410, 411, 416}), members.blockB.takeTriggers());
    // The two views differ: the master knows the activity of both members, while the slave lists
    // the master alone, and as unknown.
    EXPECT_EQ("FC-Cluster: being MASTER #1, active is ME\n(mMyClusterMemberNumber: 1, mActiveClusterMember: 1)\n   " +
                  Nodes::ID_A + "\n      used as master of FC_Cluster, #1  active\n   " + Nodes::ID_B +
                  "\n      used as slave of FC_Cluster,  #2  in-active",
              members.memberA.dump());
    EXPECT_EQ("FC-Cluster: being SLAVE  #2, in-active\n(mMyClusterMemberNumber: 2, mActiveClusterMember: 1)\n   " +
                  Nodes::ID_A + "\n      used as master of FC_Cluster, #1  unknown",
              members.memberB.dump());
    EXPECT_EQ(FractionCollectionCluster::FC_INACTIVE_WO_FLOW,
              members.memberB.last<FractionCollectionHWActivitySig>()->activity);
    // The recovery state reaches the commands of both sides, without an answer.
    for (KeepingPeer* parser : {&members.parserA, &members.parserB})
    {
        InstructionSignal* instruction = parser->waitFor<InstructionSignal>();
        ASSERT_NE(nullptr, instruction);
        EXPECT_EQ("FRACCOL:RECOVERY 0", instruction->getInstruction());
        // 0x80012345 is above the int32_t range, so it is cast to the negative value that the
        // signed id holds.
        EXPECT_EQ(static_cast<int32_t>(0x80012345u), instruction->getCuId());
        EXPECT_EQ(1, instruction->getNoAnswer());
    }
    // Neither side can take the other role, nor a second master.
    members.memberA.in([&] { EXPECT_EQ(3633, members.memberA.cluster.slaveConnectFCMaster("X:Y", 0x0050)); });
    members.memberB.in([&] {
        // As a slave, B is refused with 3634 for number 3, but number 6 gives 3635: the number is
        // judged before the role.
        EXPECT_EQ(3634, members.memberB.cluster.masterRequestToBecomeClusterMaster("FC_Cluster", 3));
        EXPECT_EQ(3633, members.memberB.cluster.slaveConnectFCMaster("X:Y", 0x0050));
        EXPECT_EQ(3635, members.memberB.cluster.masterRequestToBecomeClusterMaster("FC_Cluster", 6));
    });
}

TEST(FractionCollectionCluster, ActivityPassesInMemberOrderAndComesBackWithAnError)
{
    TwoMembers members;
    const uint16_t toB = members.join();
    Member& master = members.memberA;
    Member& slave = members.memberB;
    // A third member whose connection leads nowhere: its events are dropped by the broker.
    master.in([&] { master.cluster.masterAddNewSlaveToClusterMap("P5160K:DEAAB00009", 4, 0x0077); });
    members.blockA.takeTriggers();
    members.blockB.takeTriggers();

    // The master's own record changes within the call and is read at once; the slave hears of it
    // through the brokers and is polled.
    master.in([&] { EXPECT_TRUE(master.cluster.switchActivityToNextClusterMember()); });
    EXPECT_EQ(2, master.activeCode());
    EXPECT_TRUE(WaitUntil([&] { return slave.activeCode() == -1; }));
    EXPECT_EQ(std::vector<int32_t>{411}, members.blockA.takeTriggers());
    EXPECT_EQ(std::vector<int32_t>{412}, members.blockB.takeTriggers());

    // The slave with nothing left hands on through the master: to member 4, then back to the master.
    slave.in([&] { EXPECT_TRUE(slave.cluster.switchActivityToNextClusterMember()); });
    // Number 3 is not in the map, so the turn goes from 2 to 4.
    EXPECT_TRUE(WaitUntil([&] { return master.activeCode() == 4; }));
    EXPECT_TRUE(WaitUntil([&] { return slave.activeCode() == -2; }));
    // No error yet, as the round is not complete. After member 4 there is no next one, so the
    // following switch answers false, makes the master active again and sends the error for the
    // next fraction.
    EXPECT_EQ(0u, master.count<FCClusterSetErrorOnBeginOfNextFractionSig>());
    master.in([&] { EXPECT_FALSE(master.cluster.switchActivityToNextClusterMember()); });
    EXPECT_EQ(1, master.activeCode());
    ASSERT_TRUE(WaitUntil([&] { return master.count<FCClusterSetErrorOnBeginOfNextFractionSig>() == 1; }));
    EXPECT_EQ(4958, master.last<FCClusterSetErrorOnBeginOfNextFractionSig>()->getErrorNumber());
    EXPECT_EQ(FractionCollectionCluster::FC_ACTIVE, master.last<FractionCollectionHWActivitySig>()->activity);

    // Only members can be asked for; a slave is never asked.
    master.in([&] { EXPECT_EQ(3635, master.cluster.requestActiveClusterMember(3)); });
    slave.in([&] { EXPECT_EQ(3635, slave.cluster.requestActiveClusterMember(2)); });
    EXPECT_EQ(1, master.activeCode());

    // The slave leaves while active: the master takes the activity back.
    master.in([&] { EXPECT_EQ(0, master.cluster.requestActiveClusterMember(2)); });
    EXPECT_TRUE(WaitUntil([&] { return slave.activeCode() == -1; }));
    // Removal goes by the master's end of the connection, as returned by join(), not by the member
    // number.
    master.in([&] { master.cluster.masterRemoveSlaveByRSId(toB); });
    EXPECT_EQ(1, master.activeCode());
    master.in([&] { EXPECT_FALSE(master.cluster.isClusterMember(2)); });
}

TEST(FractionCollectionCluster, UnknownEventsAreRefusedOnBothSidesWithoutAPanic)
{
    // Created before the members, so it also records panics during their set-up.
    PanicRecorder panics;
    TwoMembers members;
    members.join();
    const std::string before = members.memberA.dump();

    // Event 42 is unknown in both roles. The master's dump must be the same before and after, so a
    // refused event may not leave a partial change.
    EXPECT_EQ(502, reply(members.memberA, 42, 7));
    EXPECT_EQ(502, reply(members.memberB, 42, 7));
    EXPECT_EQ(before, members.memberA.dump());
    EXPECT_TRUE(panics.Texts().empty());

    // A signal of another type is dropped.
    FCClusterRemoteSig other(5);
    // The answer is 0 and not 502, so a wrong signal type is told apart from an unknown event.
    members.memberB.in([&] { EXPECT_EQ(0, members.memberB.cluster.handleFCClusterRemoteSig(other)); });
    EXPECT_EQ(2, number(members.memberB));
}

TEST(FractionCollectionCluster, ALostMasterLeavesTheSlaveUnclusteredAndActive)
{
    TwoMembers members;
    members.join();
    Member& slave = members.memberB;
    uint16_t masterSocket = 0;
    slave.in([&] {
        // 0x0001 is not the end of the master's connection; the loss of some other connection must
        // leave the slave in its role.
        EXPECT_FALSE(slave.cluster.slaveDisconnectFCMaster(0x0001));
        EXPECT_EQ(FractionCollectionCluster::SLAVE, slave.cluster.getClusterState());
    });
    RequestConnectSig* request = slave.last<RequestConnectSig>();
    // This is the end that join() passed to slaveConnectFCMaster(), and it is how the slave
    // recognises its master's connection.
    masterSocket = request->rsid;
    members.blockB.takeTriggers();
    slave.in([&] { EXPECT_TRUE(slave.cluster.slaveDisconnectFCMaster(masterSocket)); });
    // 412 is also the trigger of a collector that starts unclustered, so losing the master leads
    // back to that state.
    EXPECT_EQ((std::vector<int32_t>{408, 412}), members.blockB.takeTriggers());
    EXPECT_EQ("FC-Cluster: un-clustered\n(mMyClusterMemberNumber: 0, mActiveClusterMember: 0)", slave.dump());
}

TEST(FractionCollectionCluster, TheValveFollowsTheActiveMemberAndStaysQuietWhenUnchanged)
{
    struct Case
    {
        const char* service;
        int32_t kind;
    };
    // The same steps run for three valve services, whose names decide the signal type of the
    // command. The block, peers and member are rebuilt for each, so the counts start at zero.
    for (const Case& valve : {Case{"ValvePath", 1}, Case{"DqnValvePos", 2}, Case{"CanSlaveValve", 1}})
    {
        SCOPED_TRACE(valve.service);
        RunningBlock block("ClusterValve");
        KeepingPeer parser("Parser");
        KeepingPeer remote("Remote");
        Member member("Member", block.id(), remote.pid(), parser);
        member.in([&] {
            // The valve's end 0x0033 differs from the slaves' ends 0x0044 and 0x0045, so a command
            // sent to a slave's end fails the checks below.
            member.cluster.setClusterValveConnected(0x0033, valve.kind, valve.service, "P5160K:DEAAB00005", 3);
            EXPECT_EQ(0, member.cluster.masterRequestToBecomeClusterMaster("FC_Cluster", 2));
            member.cluster.masterAddNewSlaveToClusterMap("P5160K:DEAAB00002", 2, 0x0044);
            member.cluster.masterAddNewSlaveToClusterMap("P5160K:DEAAB00003", 3, 0x0045);
            // The valve already stands at 1, so this sends nothing. Of the two requests for member
            // 3, the first moves the valve and the second finds it there, which leaves one
            // command.
            EXPECT_EQ(0, member.cluster.switchClusterValve(1));
            EXPECT_EQ(0, member.cluster.requestActiveClusterMember(3));
            EXPECT_EQ(0, member.cluster.requestActiveClusterMember(3));
        });
        // Position 1 at connect sends nothing; member 3 sends one command.
        const auto sentToValve = [&] {
            // The sum runs over the three command types, so once it is 1, one of the blocks below
            // finds a signal and the other two are skipped.
            return remote.all<RemoteValvePositionSig>().size() + remote.all<RemoteDqnValvePosSig>().size() +
                   remote.all<CanSlaveValveCommandSig>().size();
        };
        ASSERT_TRUE(WaitUntil([&] { return sentToValve() == 1; }));
        if (auto path = remote.all<RemoteValvePositionSig>(); !path.empty())
        {
            EXPECT_EQ(0x0033, path[0]->rsid);
            EXPECT_EQ(8, path[0]->getEvent());
            EXPECT_EQ(3, path[0]->getPosition());
        }
        if (auto dqn = remote.all<RemoteDqnValvePosSig>(); !dqn.empty())
        {
            EXPECT_EQ(0x0033, dqn[0]->rsid);
            EXPECT_EQ(3, dqn[0]->selector);
            EXPECT_EQ(3, dqn[0]->position);
        }
        if (auto can = remote.all<CanSlaveValveCommandSig>(); !can.empty())
        {
            EXPECT_EQ(0x0033, can[0]->rsid);
            EXPECT_EQ(1, can[0]->getCode());
            EXPECT_EQ(3, can[0]->getParameter());
        }
        // The in-active master reports by topology.
        EXPECT_EQ(FractionCollectionCluster::FC_INACTIVE_WO_FLOW, member.last<FractionCollectionHWActivitySig>()->activity);
        // With topology 0 the in-active master reports flow. It turns active and then in-active
        // again, so the last activity signal dates from after the change.
        member.in([&] {
            member.cluster.setTopology(0);
            EXPECT_EQ(0, member.cluster.requestActiveClusterMember(1));
            EXPECT_EQ(0, member.cluster.requestActiveClusterMember(2));
        });
        EXPECT_EQ(FractionCollectionCluster::FC_INACTIVE_W_FLOW, member.last<FractionCollectionHWActivitySig>()->activity);
    }
}

TEST(FractionCollectionCluster, BeginAndEndOfFractionReachTheOtherCollectorUnlessSentByARecoveryCollector)
{
    // join() is not called: these events are broadcasts and reach B without a master and slave
    // relation.
    TwoMembers members;
    Member& sender = members.memberA;
    Member& receiver = members.memberB;
    struct Case
    {
        bool begin;
        int32_t argument;
        int16_t event;
        uint16_t value;
    };
    // The value travels in 16 bits: 65535 just fits, while 70000 does not and is sent as 0, not
    // cut to 4464. For an end, the argument serves as the flag and arrives as 1 or 0.
    const Case cases[] = {{true, 300, 1, 300}, {true, 65535, 1, 65535}, {true, 70000, 1, 0}, {false, 1, 2, 1}, {false, 0, 2, 0}};
    size_t expected = 0;
    for (const Case& sent : cases)
    {
        SCOPED_TRACE(sent.argument);
        sender.in([&] {
            if (sent.begin)
                sender.cluster.sendBeginOfFractionToAll(sent.argument);
            else
                sender.cluster.sendEndOfFractionToAll(sent.argument != 0);
        });
        ++expected;
        // Waiting for the exact count makes last() below return the signal of this case and not
        // the one before.
        ASSERT_TRUE(WaitUntil([&] { return receiver.count<FCClusterBroadcastSig>() == expected; }));
        EXPECT_EQ(sent.event, receiver.last<FCClusterBroadcastSig>()->event);
        EXPECT_EQ(sent.value, receiver.last<FCClusterBroadcastSig>()->value);
    }

    // A recovery collector sends nothing; an active one answers the others' fractions with its triggers.
    sender.in([&] {
        // The two sends after this line must add nothing at the receiver, which the final count
        // checks.
        sender.cluster.becameRecoveryFractionCollector(false);
        sender.cluster.sendBeginOfFractionToAll(5);
        sender.cluster.sendEndOfFractionToAll(true);
        // The caller owns the returned trigger, hence the unique_ptr. The begin of another
        // collector's fraction ends the recovery, and its end, with true, begins it; with false
        // there is no trigger.
        const std::unique_ptr<FractionTrigger> end(sender.cluster.receivedRemoteEventBeginOfFraction(5));
        ASSERT_NE(nullptr, end);
        EXPECT_EQ(FractionTrigger::TRIG_TYPE_RECOVER_END, end->getTrigType());
        const std::unique_ptr<FractionTrigger> begin(sender.cluster.receivedRemoteEventEndOfFraction(true));
        ASSERT_NE(nullptr, begin);
        EXPECT_EQ(FractionTrigger::TRIG_TYPE_RECOVER_BEGIN, begin->getTrigType());
        EXPECT_EQ(Nodes::ID_A, begin->getSourceName());
        EXPECT_EQ(nullptr, sender.cluster.receivedRemoteEventEndOfFraction(false));
    });
    // The receiver is neither a recovery collector nor active.
    receiver.in([&] {
        EXPECT_EQ(nullptr, receiver.cluster.receivedRemoteEventBeginOfFraction(5));
        EXPECT_EQ(nullptr, receiver.cluster.receivedRemoteEventEndOfFraction(true));
    });
    sender.in([] {});
    receiver.in([] {});
    EXPECT_EQ(expected, receiver.count<FCClusterBroadcastSig>());
}

TEST(FractionCollectionCluster, RecoveryChangesTravelToEveryMemberAndToTheCommands)
{
    TwoMembers members;
    members.join();
    members.blockA.takeTriggers();
    members.blockB.takeTriggers();
    // The search below starts behind this many instructions, and min() keeps that start inside the
    // list it is applied to.
    const size_t before = members.parserA.all<InstructionSignal>().size();

    // The slave's change goes to the master, which passes it on to all slaves, the sender included.
    members.memberB.in([&] { members.memberB.cluster.becameRecoveryFractionCollector(true); });
    // The instructions of the join may still be on their way to the parser: the change's is among
    // those after them.
    EXPECT_TRUE(WaitUntil([&] {
        const auto instructions = members.parserA.all<InstructionSignal>();
        return std::any_of(instructions.begin() + static_cast<std::ptrdiff_t>(std::min(before, instructions.size())),
                           instructions.end(),
                           [](InstructionSignal* each) { return each->getInstruction() == "FRACCOL:RECOVERY 1"; });
    }));
    EXPECT_EQ(std::vector<int32_t>{415}, members.blockA.takeTriggers());
    EXPECT_TRUE(WaitUntil([&] {
        bool recovery = false;
        // Read through in(), because the cluster's state belongs to the member's thread.
        members.memberA.in([&] { recovery = members.memberA.cluster.isRecoveryFractionCollector(); });
        return recovery;
    }));
    EXPECT_TRUE(WaitUntil([&] { return members.parserB.all<InstructionSignal>().size() >= 3; }));
    // B reacts to its own change and again to the copy that the master passes back, while the
    // master reacted once.
    EXPECT_EQ((std::vector<int32_t>{415, 415}), members.blockB.takeTriggers());
}
