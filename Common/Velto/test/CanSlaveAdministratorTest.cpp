#include "CanSlaveAdministrator.h"

#include "CoreManagementCanSlaveSignals.h"
#include "CoreManagementControlSignals.h"
#include "GPInfoSignal.h"
#include "HostingCounters.h"
#include "InitSignal.h"
#include "NmtMessages.h"
#include "SlaveNodeNumberSig.h"
#include "ServiceSlot.h"
#include "SlaveTimeOutSig.h"
#include "TimeOverSignal.h"

#include "BusTestSupport.h"
#include "FileSystemForcedLines.h"
#include "PanicRecorder.h"
#include "TestModuleIdentity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t SLAVE_ID = 0x12345678;

// The administrator's handler driven from the test thread: the router, the core management and the
// hosted core are collectors, ticks are handed in by the test, the wait of every query is chosen by it.
struct AdminHarness
{
    explicit AdminHarness(uint32_t timeoutMs = 0)
        : router(routerOwner, "AdminTestRouter"), coreManagement(coreManagementOwner, "AdminTestCoreMgmt"),
          core(coreOwner, "AdminTestCore")
    {
        EXPECT_TRUE(TestModuleIdentity::Identify());
        CanSlaveAdministrator::SetRequestTimeout(timeoutMs);
    }
    ~AdminHarness() { CanSlaveAdministrator::ResetRequestTimeout(); }

    void From(SigBase* signal, int32_t sender)
    {
        signal->setSender(sender);
        admin.sigHandler(signal);
    }
    void Tick() { admin.sigHandler(new TimeOverSignal(0, nullptr, 100, 0)); }
    void Enable() { From(new CanSlaveAdminEnableSignal, coreManagement.pid); }
    // The slave's identity text, answered segment by segment as the administrator asks for it.
    void Announce(uint32_t slaveId, const std::string& text)
    {
        From(new IdentityStringAnswerSig(slaveId, 0, text.substr(0, 3)), router.pid);
        uint8_t segment = 1;
        for (size_t at = 3;; at += 3, ++segment)
        {
            Tick();
            From(new IdentityStringAnswerSig(slaveId, segment, at < text.size() ? text.substr(at, 3) : ""),
                 router.pid);
            if (at >= text.size())
                break;
        }
    }
    // Announces, claims and hosts the slave G7000B:DEBAC00001 in a core whose node has that number.
    void Host(uint8_t node)
    {
        Enable();
        Announce(SLAVE_ID, "G7000B:DEBAC00001 A.01.02 OPT");
        Tick();
        auto* answer = new CanSlaveHostingQuerySignal(static_cast<int32_t>(SLAVE_ID), "G7000B", "A.01.02");
        answer->setHostable(true);
        From(answer, coreManagement.pid);
        Tick();
        Tick();
        From(new RelationBuildingAnswerSig(SLAVE_ID, OwnId()), router.pid);
        Share(node);
    }
    // The node number of the slave's core shared with the slave: the core's notice, the query, the answer.
    void Share(uint8_t node)
    {
        From(new SlaveNodeNumberSig("G7000B", "DEBAC00001", node), core.pid);
        Tick();
        From(new NumberSharingAnswerSig(SLAVE_ID, node), router.pid);
    }
    uint8_t Status(int index = 0) const { return admin.getEntry(index).status; }
    template <class T>
    T* Last(CollectorProcess& owner)
    {
        T* found = nullptr;
        WaitUntil([&] {
            for (size_t i = owner.Count(); i > 0 && found == nullptr; --i)
                found = owner.At<T>(i - 1);
            return found != nullptr;
        });
        return found;
    }
    static uint32_t OwnId() { return TestModuleIdentity::UniqueId(); }

    CollectorProcess routerOwner;
    CollectorProcess coreManagementOwner;
    CollectorProcess coreOwner;
    BusProcess router;
    BusProcess coreManagement;
    BusProcess core;
    CanSlaveAdministrator admin;
};
} // namespace

TEST(CanSlaveAdministrator, AnAnnouncedSlaveIsIdentifiedClaimedHostedAndGivenTheCoreNumber)
{
    AdminHarness h;
    h.Enable();
    h.Announce(SLAVE_ID, "G7000B:DEBAC00001 A.01.02 OPT");
    EXPECT_EQ(3, h.Status());
    const CanSlaveAdministrator::CanSlaveEntry& entry = h.admin.getEntry(0);
    EXPECT_EQ("G7000B", entry.type);
    EXPECT_EQ("DEBAC00001", entry.serial);
    EXPECT_EQ("A.01.02", entry.fwRevision);
    EXPECT_EQ("OPT", entry.options);
    EXPECT_EQ(0u, entry.wantedHostId);

    h.Tick();  // hosting query
    EXPECT_EQ(4, h.Status());
    auto* query = h.Last<CanSlaveHostingQuerySignal>(h.coreManagementOwner);
    ASSERT_NE(nullptr, query);
    EXPECT_EQ("G7000B", query->getSlaveType());
    EXPECT_EQ("A.01.02", query->getRevision());
    auto* answer = new CanSlaveHostingQuerySignal(static_cast<int32_t>(SLAVE_ID), "G7000B", "A.01.02");
    answer->setHostable(true);
    h.From(answer, h.coreManagement.pid);
    EXPECT_EQ(5, h.Status());  // no wanted host: claimed after the delay
    h.Tick();
    EXPECT_EQ(6, h.Status());
    h.Tick();
    EXPECT_EQ(7, h.Status());
    auto* rbq = h.Last<RelationBuildingQuerySig>(h.routerOwner);
    ASSERT_NE(nullptr, rbq);
    EXPECT_EQ(AdminHarness::OwnId(), rbq->GetValue());

    h.From(new RelationBuildingAnswerSig(SLAVE_ID, AdminHarness::OwnId()), h.router.pid);
    EXPECT_EQ(8, h.Status());
    h.From(new SlaveNodeNumberSig("G7000B", "DEBAC00001", 9), h.core.pid);
    EXPECT_EQ(9, h.Status());
    h.Tick();
    EXPECT_EQ(10, h.Status());
    auto* nsq = h.Last<NumberSharingQuerySig>(h.routerOwner);
    ASSERT_NE(nullptr, nsq);
    EXPECT_EQ(9, nsq->GetValue());
    h.From(new NumberSharingAnswerSig(SLAVE_ID, 9), h.router.pid);
    EXPECT_EQ(11, h.Status());
    auto* shared = h.Last<SlaveNodeNumberSig>(h.coreOwner);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(9, shared->GetNodeNumber());

    h.From(new SlaveTimeOutSig("G7000B", "DEBAC00001"), h.core.pid);
    EXPECT_EQ(12, h.Status());
    h.From(new CanSlaveHostRemovedSig("G7000B", "DEBAC00001"), h.coreManagement.pid);
    EXPECT_EQ(0, h.Status());
}

// The bus restarted the node of a hosted core (a duplicate's alive message, say): the node asks for its
// slave again with the number it got then, which the slave is given, and the core is told of it.
TEST(CanSlaveAdministrator, AHostedCoreWhoseNodeRestartedHasItsNewNumberSharedAgain)
{
    AdminHarness h;
    h.Host(9);
    ASSERT_EQ(11, h.Status());
    h.Share(12);
    EXPECT_EQ(11, h.Status());
    ASSERT_TRUE(h.routerOwner.Flush(h.router.pid));
    ASSERT_TRUE(h.coreOwner.Flush(h.core.pid));
    const std::vector<NumberSharingQuerySig*> queries = h.routerOwner.All<NumberSharingQuerySig>();
    ASSERT_EQ(2u, queries.size());
    EXPECT_EQ(12, queries[1]->GetValue());
    const std::vector<SlaveNodeNumberSig*> shared = h.coreOwner.All<SlaveNodeNumberSig>();
    ASSERT_EQ(2u, shared.size());
    EXPECT_EQ(12, shared[1]->GetNodeNumber());
}

TEST(CanSlaveAdministrator, PhasesDecideWhichHostMayTakeTheSlave)
{
    struct Case
    {
        std::string tail;
        uint8_t status;
    } cases[] = {
        {" 0000FFFF A", 0},  // phase A: only the wanted host
        {" 0000FFFF B", 4},  // phase B: any host
        {" " + std::to_string(0) + " A", 0},
    };
    for (const Case& c : cases)
    {
        AdminHarness h;
        h.Enable();
        h.Announce(SLAVE_ID, "G7000B:DEBAC00001 A.01 X" + c.tail);
        h.Tick();
        EXPECT_EQ(c.status, h.Status()) << c.tail;
    }
}

TEST(CanSlaveAdministrator, TheWantedHostTakesAPhaseASlaveAtOnce)
{
    AdminHarness h(5000);
    h.Enable();
    char wanted[12];
    std::snprintf(wanted, sizeof wanted, "%08X", AdminHarness::OwnId());
    h.Announce(SLAVE_ID, std::string("G7000B:DEBAC00001 A.01 X ") + wanted + " A");
    h.Tick();
    auto* answer = new CanSlaveHostingQuerySignal(static_cast<int32_t>(SLAVE_ID), "G7000B", "A.01");
    answer->setHostable(true);
    h.From(answer, h.coreManagement.pid);
    EXPECT_EQ(6, h.Status());
}

TEST(CanSlaveAdministrator, MalformedIdentitiesAreNotHosted)
{
    for (const char* text : {"G7000B:../../x A.01 X", "../..:DEBAC00001 A.01 X", "G7000B:DEBAC00001ABCDEFGHIJKLMN A X"})
    {
        AdminHarness h;
        h.Enable();
        h.Announce(SLAVE_ID, text);
        h.Tick();
        EXPECT_EQ(0, h.Status()) << text;
        EXPECT_EQ(0u, h.coreManagementOwner.Count()) << text;
    }
}

TEST(CanSlaveAdministrator, ASlaveNeverHostedIsNotDiscoveredAgain)
{
    // A refused slave goes on announcing itself; were it discovered again, its identity queries would
    // postpone the claims of all other slaves without end. It is refused once two readings gave the
    // same identity.
    struct Case
    {
        const char* text;
        bool askedForHosting;
        std::vector<std::string> forced;
    };
    const Case cases[] = {
        {"G7000B:DEBAC00001 A.01 X", true,
         {"SlaveAdmin: no core type for G7000B revision A.01, slave G7000B:DEBAC00001 not hosted"}},
        {"G7000B:DEBAC00001", true, {"SlaveAdmin: no core type for G7000B, slave G7000B:DEBAC00001 not hosted"}},
        {"G7000B:../../x A.01 X", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        AdminHarness h;
        h.Enable();
        FileSystemForcedLines forced;
        for (int reading = 0; reading < 2; ++reading)
        {
            h.Announce(SLAVE_ID, c.text);
            h.Tick();
            if (c.askedForHosting)
            {
                ASSERT_EQ(4, h.Status());
                h.From(new CanSlaveHostingQuerySignal(static_cast<int32_t>(SLAVE_ID), "G7000B", "A.01"),
                       h.coreManagement.pid);
            }
            EXPECT_EQ(0, h.Status());
        }
        for (int again = 0; again < 3; ++again)
        {
            h.From(new IdentityStringAnswerSig(SLAVE_ID, 0, std::string(c.text).substr(0, 3)), h.router.pid);
            h.Tick();
        }
        EXPECT_EQ(0, h.Status());
        // Another slave is still found; its first query comes to the router behind any for the refused one.
        h.From(new IdentityStringAnswerSig(SLAVE_ID + 1, 0, "G70"), h.router.pid);
        EXPECT_EQ(1, h.Status());
        h.Tick();
        const auto firstQueries = [&h](uint32_t slaveId) {
            size_t count = 0;
            for (size_t i = 0; i < h.routerOwner.Count(); ++i)
            {
                const auto* query = h.routerOwner.At<IdentityStringQuerySig>(i);
                count += query != nullptr && query->GetUniqueId() == slaveId && query->GetIndex() == 1 ? 1 : 0;
            }
            return count;
        };
        ASSERT_TRUE(WaitUntil([&] { return firstQueries(SLAVE_ID + 1) == 1; }));
        EXPECT_EQ(2u, firstQueries(SLAVE_ID));
        EXPECT_EQ(c.forced, forced.Get());
    }
}

// An identity that a corrupted answer on the bus made malformed, or of no core type, costs the slave
// nothing: read again at its next announcement, the slave's own identity is taken and hosted.
TEST(CanSlaveAdministrator, AnIdentityReadWrongOnceDoesNotRefuseTheSlave)
{
    struct Case
    {
        const char* wrong;
        bool askedForHosting;
    };
    const Case cases[] = {{"G7000B:DEBAC0../x A.01 X", false}, {"Q7000B:DEBAC00001 A.01 X", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wrong);
        AdminHarness h;
        h.Enable();
        FileSystemForcedLines forced;
        h.Announce(SLAVE_ID, c.wrong);
        h.Tick();
        if (c.askedForHosting)
        {
            ASSERT_EQ(4, h.Status());
            h.From(new CanSlaveHostingQuerySignal(static_cast<int32_t>(SLAVE_ID), "Q7000B", "A.01"),
                   h.coreManagement.pid);
        }
        EXPECT_EQ(0, h.Status());
        h.Announce(SLAVE_ID, "G7000B:DEBAC00001 A.01 X");
        h.Tick();
        EXPECT_EQ(4, h.Status());
        EXPECT_EQ("DEBAC00001", h.admin.getEntry(0).serial);
        EXPECT_TRUE(forced.Get().empty());
    }
}

TEST(CanSlaveAdministrator, WaitsEndAfterTheTimeOut)
{
    // Each row: how far the slave gets, then the state the time-out leaves.
    AdminHarness h(0);
    h.Enable();
    h.From(new IdentityStringAnswerSig(SLAVE_ID, 0, "G70"), h.router.pid);
    h.Tick();  // ISQ sent
    EXPECT_EQ(2, h.Status());
    h.Tick();  // no answer
    EXPECT_EQ(0, h.Status());

    // A core asked for waits past the time-out (the cores are made one after another, each over all
    // its phases); the core management's word that it made none frees the entry.
    h.Announce(SLAVE_ID, "G7000B:DEBAC00001 A.01 X");
    h.Tick();
    auto* answer = new CanSlaveHostingQuerySignal(static_cast<int32_t>(SLAVE_ID), "G7000B", "A.01");
    answer->setHostable(true);
    h.From(answer, h.coreManagement.pid);
    h.Tick();
    h.Tick();
    h.From(new RelationBuildingAnswerSig(SLAVE_ID, AdminHarness::OwnId()), h.router.pid);
    EXPECT_EQ(8, h.Status());
    h.Tick();
    EXPECT_EQ(8, h.Status());
    h.From(new CanSlaveHostRemovedSig("G7000B", "DEBAC00001"), h.coreManagement.pid);
    EXPECT_EQ(0, h.Status());
}

TEST(CanSlaveAdministrator, PeerFaultsAreDroppedNotFatal)
{
    PanicRecorder panics;
    AdminHarness h(5000);
    // Before the enable signal no identity answer is taken.
    h.From(new IdentityStringAnswerSig(SLAVE_ID, 0, "G70"), h.router.pid);
    EXPECT_EQ(0, h.Status());
    h.Enable();
    FileSystemForcedLines forced;
    // Announcements that find the table full are dropped, said once a query's wait however many come.
    for (uint32_t id = 1; id <= CanSlaveAdministrator::SLAVE_COUNT + 3; ++id)
        h.From(new IdentityStringAnswerSig(id, 0, "G70"), h.router.pid);
    EXPECT_EQ(1, h.Status(CanSlaveAdministrator::SLAVE_COUNT - 1));
    h.From(new IdentityStringAnswerSig(99, 0, "G70"), h.router.pid);
    h.From(new SlaveNodeNumberSig("G7000B", "NOBODY", 3), h.core.pid);
    h.From(new SlaveTimeOutSig("G7000B", "NOBODY"), h.core.pid);
    EXPECT_TRUE(panics.Texts().empty());
    EXPECT_EQ((std::vector<std::string>{"ISA-Handler: no free entry",
                                        "SlaveNodeNumberSig-Handler: no matching slave G7000B:NOBODY",
                                        "SlaveTimeOutSig-Handler: no matching slave G7000B:NOBODY"}),
              forced.Get());
}

TEST(CanSlaveAdministrator, ARevisionQueryForAnUnknownSlaveIsAnsweredWithoutARevision)
{
    PanicRecorder panics;
    AdminHarness h(5000);
    h.Enable();
    h.Announce(SLAVE_ID, "G7000B:DEBAC00001 A.01 X");
    FileSystemForcedLines forced;
    h.From(new CanSlaveInterfaceRevisionQuerySig("G7000B", "NOBODY"), h.core.pid);
    const auto* answer = h.Last<CanSlaveInterfaceRevisionQuerySig>(h.coreOwner);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ("", answer->getFwRevision());
    EXPECT_EQ("", answer->getOptions());
    EXPECT_TRUE(panics.Texts().empty());
    EXPECT_EQ((std::vector<std::string>{"CanSlaveInterfaceRevisionQuerySig-Handler: no matching slave G7000B:NOBODY"}),
              forced.Get());
}

TEST(CanSlaveAdministrator, TheListShowsEveryEntryInUse)
{
    AdminHarness h(5000);
    h.Enable();
    h.Announce(SLAVE_ID, "G7000B:DEBAC00001 A.01 X 0000ABCD B");
    FileSystemForcedLines forced;
    h.admin.listSlaves();
    EXPECT_EQ((std::vector<std::string>{"Slave ID List:", "Status, SlaveID, HostID, Type, SerNo, FwRev, Options, WantID, Phase",
                                        std::string(77, '-'),
                                        "0x03, 0x12345678, 0x00000000, G7000B, DEBAC00001, A.01, X, 0x0000ABCD, B"}),
              forced.Get());
}

TEST(CanSlaveAdministrator, AtTheHostingLimitANewSlaveIsReportedAndLeftAlone)
{
    struct Counters final : HostingCounters
    {
        uint8_t getMaxHostedCores() const override { return limit; }
        uint8_t getHostedCoreCount() const override { return count; }
        std::atomic<uint8_t> limit{3};
        std::atomic<uint8_t> count{3};
    } counters;
    const ServiceSlot<HostingCounters>::ScopedInstall installed(&counters);
    AdminHarness h;
    CollectorProcess miscOwner;
    BusProcess misc(miscOwner, "AdminTestMisc");
    // The reports go to the static misc main of the phase directory.
    FunctionProcess init("AdminTestInit", [&] {
        auto* signal = new InitSignal(OSUtil::GetCurrentBlock(), 1);
        signal->setPid("StaticMiscMain", misc.pid);
        signal->setSender(OSUtil::GetCurrentPid());
        h.admin.DefaultInitHandler(signal);
        ReceiveSignal<InitSignal>(OSUtil::RECEIVE_WAIT_FOREVER);
    });
    ASSERT_TRUE(WaitUntil([&] { return init.Finished(); }));
    h.Enable();

    // Every answer of an unknown slave, whatever its segment, is reported and nothing else happens.
    h.From(new IdentityStringAnswerSig(SLAVE_ID, 0, "G70"), h.router.pid);
    h.From(new IdentityStringAnswerSig(SLAVE_ID, 2, "00B"), h.router.pid);
    h.Tick();
    EXPECT_EQ(0, h.Status());
    ASSERT_TRUE(miscOwner.WaitForCount(2));
    for (size_t index = 0; index < 2; ++index)
    {
        auto* report = miscOwner.At<GPInfoSignal>(index);
        ASSERT_NE(nullptr, report);
        EXPECT_EQ("rcvd ISA0 12345678 - nothing free", report->getText());
    }

    // One core fewer: the slave is taken in.
    counters.count = 2;
    h.From(new IdentityStringAnswerSig(SLAVE_ID, 0, "G70"), h.router.pid);
    EXPECT_EQ(1, h.Status());
    ASSERT_TRUE(miscOwner.WaitForCount(3));
    EXPECT_EQ("rcvd ISA0 12345678", miscOwner.At<GPInfoSignal>(2)->getText());
    h.Tick();
    EXPECT_EQ(2, h.Status());
    EXPECT_NE(nullptr, h.Last<IdentityStringQuerySig>(h.routerOwner));
}
