// Partners lock and command the module's parts through its remote service: the broker and the parts are
// stand-ins that note what the service sends them, the partners' signals come as from the broker and
// the parts' answers and notices as from the parts.
#include "RemoteServiceBlock.h"

#include "AsyncTraceLines.h"
#include "DisconnectSig.h"
#include "EventSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
using Cmd = RemoteTorvilanCommandSig;
using Ev = RemoteTorvilanEventSig;

// P and Q begin the trace lines of the service's two handlers. The tests add the rest and compare
// whole lines, so any change to the service's wording shows up here.
const std::string P = "TorvilanRemoteService::sigHandler(RemoteTorvilanCommandSig) receives ";
const std::string Q = "TorvilanRemoteService::sigHandler(RemoteTorvilanEventSig) receives ";
constexpr const char* PARTNER = "A1234B:XY12345678";
constexpr int32_t REMOTE_CLEAR = 613;

// The signal is built only to ask it for its name; the hardware number 0 has no influence on that.
std::string CommandName(uint16_t command) { return Cmd(0, command).commandName(); }

// The service with its trace lines, partners 5 and 6 connected.
class Service
{
public:
    // The given number configures the first parts in order, so 3 leaves VLV_2 out. The trace is
    // opened before anything is configured or connected, so that it holds those lines too.
    explicit Service(uint16_t configured = TorvilanRemoteService::PART_COUNT)
    {
        block.core.run([&] {
            trace = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"TorvilanRemoteService"},
                                                      TraceScope::ASYNC | TraceScope::LEVEL1);
        });
        block.Configure(configured);
        Connect(5);
        Connect(6);
        // Partner 6 connects last, so its acceptance also ends the greeting of partner 5. Skipping
        // then gives each test an empty list to start from.
        EXPECT_TRUE(WaitUntil([&] { return Has(block.remote.Lines(), "6 accepted"); }));
        block.remote.Skip();
    }
    ~Service()
    {
        // The trace was made inside the core and is taken down there as well, while the block
        // still exists.
        block.core.run([&] { trace.reset(); });
    }

    static bool Has(const Texts& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void Connect(uint16_t rsid) { block.FromBroker(new RequestConnectSig(rsid, PARTNER, "Torvilan")); }
    void Disconnect(uint16_t rsid) { block.FromBroker(new DisconnectSig(rsid)); }
    // Partner rsid asks, and the part hears of it.
    void Send(uint16_t rsid, uint16_t hardware, uint16_t command)
    {
        // The number is used as an index unchecked, so it must be one of the four parts.
        PartStandIn& part = *block.parts[hardware];
        // Counted before the request goes out; counted afterwards, a quick part could already have
        // its line in the number and the wait would run out. Since the part must hear of it, this
        // suits only requests that the service passes on.
        const size_t before = part.Lines().size();
        block.Request(rsid, hardware, command);
        EXPECT_TRUE(WaitUntil([&] { return part.Lines().size() > before; }));
    }
    // Partner rsid takes the part's lock, which the part grants.
    void Hold(uint16_t rsid, uint16_t hardware)
    {
        // Takes the whole way of a lock: request to the part, the part's OK, the grant to the
        // partner. A failed ASSERT leaves only this function, and the calling test goes on.
        Send(rsid, hardware, Cmd::LOCK);
        ASSERT_TRUE(block.Answer(*block.parts[hardware], Cmd::OK));
        const std::string granted = std::to_string(rsid) + " LOCK " + Cmd::hardwareNameOf(hardware) + " OK";
        // The other partners' notices are sent ahead of the grant, so once the grant is seen they
        // are in the list too and are skipped with it.
        ASSERT_TRUE(WaitUntil([&] { return Has(block.remote.Lines(), granted); }));
        block.remote.Skip();
    }
    bool Traced(const std::string& line)
    {
        // The service writes its trace on its own thread, so the line may come after the reply it
        // belongs to.
        return WaitUntil([&] { return Has(trace->Lines(), line); });
    }

    RemoteServiceBlock block;
    std::unique_ptr<AsyncTraceLines> trace;
};

// The greeting has a fixed order: the configured parts, leak, fan, and the acceptance last. A
// partner therefore knows the whole state by the time it is accepted.
TEST(TorvilanRemoteServiceTest, ANewPartnerHearsOfEachConfiguredPartAndOfLeakAndFanBeforeItsAcceptance)
{
    // Three parts only, so VLV_2 is missing from the greeting and can be reported later as a new
    // one.
    Service service(3);
    service.Connect(7);
    EXPECT_TRUE(service.block.remote.Next({"7 EV_CONFIG SSV free present", "7 EV_CONFIG PMP free present",
                                           "7 EV_CONFIG VLV_1 free present", "7 EV_LEAK off", "7 EV_FAN_FAILED off",
                                           "7 accepted"}));
    EXPECT_TRUE(service.Traced(
        "TorvilanRemoteService::sigHandler(RequestConnectSig) receives connection from A1234B:XY12345678 RSID 7"));
    // A part that reports later is told to every partner.
    service.block.FromPart(new Ev(Ev::EV_CONFIG, Cmd::VLV_2, false, false, "unknown"));
    EXPECT_TRUE(service.block.remote.Next(
        {"5 EV_CONFIG VLV_2 free absent", "6 EV_CONFIG VLV_2 free absent", "7 EV_CONFIG VLV_2 free absent"}));
    EXPECT_TRUE(service.Traced(Q + "EV_CONFIG for hardware VLV_2 and updates partners"));
}

// Partner 5 makes the request in every row; what partner 5 or 6 did before decides the outcome.
// Presence is judged first, then who holds the lock, then whether a command is outstanding.
TEST(TorvilanRemoteServiceTest, EachRequestIsRejectedOrPassedOnByTheFirstRowThatHolds)
{
    struct Row
    {
        const char* name;
        // Brings the service into the state the row is about; its own traffic is skipped before
        // the request is made.
        std::function<void(Service&)> before;
        uint16_t hardware;
        uint16_t command;
        const char* reply;  // null: passed on to the part
        std::string trace;
    };
    const auto nothing = [](Service&) {};
    const Row rows[] = {
        {"never configured", nothing, Cmd::VLV_2, Cmd::LOCK, "ERR_NOT_PRESENT",
         P + "LOCK for hardware VLV_2 and replies ERR_NOT_PRESENT"},
        {"no such hardware", nothing, 7, Cmd::INIT, "ERR_NOT_PRESENT",
         P + "INIT for hardware 7 and replies ERR_NOT_PRESENT"},
        {"locked", [](Service& s) { s.Hold(6, Cmd::SSV); }, Cmd::SSV, Cmd::LOCK, "ERR_LOCKED",
         P + "LOCK for hardware SSV and replies ERR_LOCKED because of mLocked"},
        {"lock outstanding", [](Service& s) { s.Send(6, Cmd::SSV, Cmd::LOCK); }, Cmd::SSV, Cmd::LOCK, "ERR_LOCKED",
         P + "LOCK for hardware SSV and replies ERR_LOCKED because of mCommandPending"},
        {"free", nothing, Cmd::SSV, Cmd::LOCK, nullptr, P + "LOCK for hardware SSV and forwards signal to hardware"},
        {"abort of the holder while busy",
         [](Service& s) {
             // The INIT is left unanswered, so the pump is busy. The ABORT is passed on all the
             // same, while a second INIT in the same position is rejected further down.
             s.Hold(5, Cmd::PMP);
             s.Send(5, Cmd::PMP, Cmd::INIT);
         },
         Cmd::PMP, Cmd::ABORT, nullptr, P + "ABORT for hardware PMP and forwards signal to hardware"},
        {"off of another", [](Service& s) { s.Hold(6, Cmd::PMP); }, Cmd::PMP, Cmd::OFF, "ERR_NOT_LOCKED",
         P + "OFF for hardware PMP and replies ERR_NOT_LOCKEDD"},
        {"init of another", [](Service& s) { s.Hold(6, Cmd::VLV_1); }, Cmd::VLV_1, Cmd::INIT, "ERR_NOT_LOCKED",
         P + "INIT for hardware VLV_1 and replies ERR_NOT_LOCKED"},
        {"unlock without a lock", nothing, Cmd::VLV_1, Cmd::UNLOCK, "ERR_NOT_LOCKED",
         P + "UNLOCK for hardware VLV_1 and replies ERR_NOT_LOCKED"},
        {"init while busy",
         [](Service& s) {
             // Held by partner 5 with an unanswered INIT: the lock check passes, and the
             // outstanding command is what brings ERR_BUSY.
             s.Hold(5, Cmd::VLV_1);
             s.Send(5, Cmd::VLV_1, Cmd::INIT);
         },
         Cmd::VLV_1, Cmd::INIT, "ERR_BUSY", P + "INIT for hardware VLV_1 and replies ERR_BUSY"},
        {"switch of the holder", [](Service& s) { s.Hold(5, Cmd::VLV_1); }, Cmd::VLV_1, Cmd::SWITCH, nullptr,
         P + "SWITCH for hardware VLV_1 and forwards signal to hardware"},
    };
    for (const Row& row : rows)
    {
        // Holders and outstanding commands stay in the service, so each row gets its own.
        Service service(3);
        row.before(service);
        PartStandIn* part = row.hardware < 4 ? service.block.parts[row.hardware] : nullptr;
        if (part != nullptr)
            part->Skip();
        service.block.remote.Skip();
        service.block.Request(5, row.hardware, row.command);
        // The expected text is the same on both sides up to the result: the broker gets it with an
        // error, or the part gets it with OK, which there marks a request and not yet an answer.
        const std::string line = "5 " + CommandName(row.command) + " " + Cmd::hardwareNameOf(row.hardware);
        if (row.reply != nullptr)
            EXPECT_TRUE(service.block.remote.Next({line + " " + row.reply})) << row.name;
        else
            EXPECT_TRUE(part->Next({line + " OK"})) << row.name;
        EXPECT_TRUE(service.Traced(row.trace)) << row.name;
    }
}
// A request that was passed on makes nobody the holder. After the part's ERR_LOCKED only the
// asking partner hears of it, and its next LOCK goes to the part again.
TEST(TorvilanRemoteServiceTest, OnlyThePartsGrantMakesTheHolderAndTheOtherPartnersHearOfIt)
{
    Service service;
    service.Send(5, Cmd::SSV, Cmd::LOCK);
    ASSERT_TRUE(service.block.Answer(service.block.ssv, Cmd::ERR_LOCKED));
    EXPECT_TRUE(service.block.remote.Next({"5 LOCK SSV ERR_LOCKED"}));
    EXPECT_TRUE(service.Traced(P + "LOCK with reply ERR_LOCKED from hardware SSV for RSID 5 and forwards it"));
    service.Send(5, Cmd::SSV, Cmd::LOCK);
    ASSERT_TRUE(service.block.Answer(service.block.ssv, Cmd::OK));
    // On a lock the other partner is told before the holder gets its answer; on an unlock, further
    // down, the answer comes first.
    EXPECT_TRUE(service.block.remote.Next({"6 EV_LOCK SSV locked", "5 LOCK SSV OK"}));
    EXPECT_TRUE(
        service.Traced(P + "LOCK with reply OK from hardware SSV for RSID 5, forwards it and notifies partners"));
    // The holder's unlock frees the part for everyone.
    service.Send(5, Cmd::SSV, Cmd::UNLOCK);
    ASSERT_TRUE(service.block.Answer(service.block.ssv, Cmd::OK));
    EXPECT_TRUE(service.block.remote.Next({"5 UNLOCK SSV OK", "6 EV_LOCK SSV free"}));
    service.block.ssv.Skip();
    // Partner 6 can reach the part only if the service has dropped partner 5 as the holder.
    service.Send(6, Cmd::SSV, Cmd::LOCK);
    EXPECT_EQ((Texts{"6 LOCK SSV OK"}), service.block.ssv.Fresh());
}

// Partner 5 leaves with two parts: the SSV is idle and gets its UNLOCK at once, the pump still
// owes an answer and has to wait for its own.
TEST(TorvilanRemoteServiceTest, AHolderThatLeavesHasItsPartReleasedAtOnceOrAfterTheOutstandingAnswer)
{
    Service service;
    service.Hold(5, Cmd::SSV);
    service.Hold(5, Cmd::PMP);
    service.Send(5, Cmd::PMP, Cmd::PURGE_VOL);
    service.block.ssv.Skip();
    service.block.pump.Skip();
    service.Disconnect(5);
    EXPECT_TRUE(service.block.ssv.Next({"5 UNLOCK SSV OK"}));
    EXPECT_TRUE(service.Traced("    unlocks hardware SSV"));
    EXPECT_TRUE(service.Traced("    sets unlock pending for hardware PMP"));
    // The trace line before this shows that the service has dealt with the pump, so an empty list
    // means that the unlock was held back and is not merely late.
    EXPECT_EQ(Texts{}, service.block.pump.Fresh());
    ASSERT_TRUE(service.block.Answer(service.block.ssv, Cmd::OK));   // the unlock
    ASSERT_TRUE(service.block.Answer(service.block.pump, Cmd::OK));  // the purge
    EXPECT_TRUE(service.block.pump.Next({"5 UNLOCK PMP OK"}));
    EXPECT_TRUE(service.Traced(
        "TorvilanRemoteService::sigHandler(RemoteTorvilanCommandSig) send pending unlock to hardware PMP"));
    // The pump answers twice: the purge's answer released the pending UNLOCK, and this one answers
    // the UNLOCK itself and frees the pump.
    ASSERT_TRUE(service.block.Answer(service.block.pump, Cmd::OK));
    // The answers go to the broker for the gone partner; partner 6 hears the parts are free.
    EXPECT_TRUE(service.block.remote.Next(
        {"5 UNLOCK SSV OK", "6 EV_LOCK SSV free", "5 PURGE_VOL PMP OK", "5 UNLOCK PMP OK", "6 EV_LOCK PMP free"}));
}

// An ABORT goes past the outstanding command; its answer leaves that command outstanding, so that the
// holder's next command waits for the command's own answer instead of overwriting it at the part.
TEST(TorvilanRemoteServiceTest, TheAnswerToAnAbortLeavesTheOutstandingCommandOutstanding)
{
    Service service;
    service.Hold(5, Cmd::SSV);
    service.Send(5, Cmd::SSV, Cmd::SWITCH);
    service.Send(5, Cmd::SSV, Cmd::ABORT);
    ASSERT_TRUE(service.block.Answer(service.block.ssv, Cmd::ERR_INVALID_DATA, true));
    EXPECT_TRUE(service.block.remote.Next({"5 ABORT SSV ERR_INVALID_DATA"}));
    // Sent with Request, because a rejected command never reaches the part and Send would wait for
    // it in vain.
    service.block.Request(5, Cmd::SSV, Cmd::INIT);
    EXPECT_TRUE(service.block.remote.Next({"5 INIT SSV ERR_BUSY"}));
    ASSERT_TRUE(service.block.Answer(service.block.ssv, Cmd::OK));  // the switch
    EXPECT_TRUE(service.block.remote.Next({"5 SWITCH SSV OK"}));
    service.block.ssv.Skip();
    // The SWITCH has been answered, so the same INIT that was busy before now goes through.
    service.Send(5, Cmd::SSV, Cmd::INIT);
    EXPECT_EQ((Texts{"5 INIT SSV OK"}), service.block.ssv.Fresh());
}

// An UNLOCK that comes from the part is not an answer but a withdrawal. The partners hear "locked"
// and not "free", since the part is now in local use.
TEST(TorvilanRemoteServiceTest, APartThatTakesItsLockBackLeavesItLockedLocallyWithoutAHolder)
{
    Service service;
    service.Hold(5, Cmd::VLV_1);
    // Built without a partner, which is why the trace names RSID 0. Partner 5, the holder so far,
    // is told like everyone else.
    service.block.FromPart(new Cmd(Cmd::VLV_1, Cmd::UNLOCK));
    EXPECT_TRUE(service.block.remote.Next({"5 EV_LOCK VLV_1 locked", "6 EV_LOCK VLV_1 locked"}));
    EXPECT_TRUE(service.Traced(P + "internal UNLOCK from hardware VLV_1 for RSID 0, deletes it and notifies partners"));
    // The two errors tell the states apart: partner 5 no longer holds the lock, and partner 6
    // cannot get it either.
    service.block.Request(5, Cmd::VLV_1, Cmd::SWITCH);
    service.block.Request(6, Cmd::VLV_1, Cmd::LOCK);
    EXPECT_TRUE(service.block.remote.Next({"5 SWITCH VLV_1 ERR_NOT_LOCKED", "6 LOCK VLV_1 ERR_LOCKED"}));
    // The part gives itself free: nothing new the second time.
    service.block.FromPart(new Ev(Ev::EV_LOCK, Cmd::VLV_1, false));
    EXPECT_TRUE(service.block.remote.Next({"5 EV_LOCK VLV_1 free", "6 EV_LOCK VLV_1 free"}));
    // The part is already free, so this leaves only a trace line; the next lines the partners get
    // are those of the new lock.
    service.block.FromPart(new Ev(Ev::EV_LOCK, Cmd::VLV_1, false));
    EXPECT_TRUE(service.Traced(Q + "EV_LOCK(false) for hardware VLV_1 but is nothing new"));
    service.block.FromPart(new Ev(Ev::EV_LOCK, Cmd::VLV_1, true));
    EXPECT_TRUE(service.block.remote.Next({"5 EV_LOCK VLV_1 locked", "6 EV_LOCK VLV_1 locked"}));
}

TEST(TorvilanRemoteServiceTest, EventsOfTheModuleReachThePartnersOncePerChangeAndAnOvercurrentOnlyTheHolder)
{
    Service service;
    // Partners 5 and 6 are connected, but none holds the valve, so nobody is told.
    service.block.FromPart(new Ev(Ev::EV_SSV_OVERCURRENT));
    EXPECT_TRUE(service.Traced(Q + "EV_SSV_OVERCURRENT but has no connection"));
    // Step by step: 134 sets the leak, the second 134 changes nothing, 137 clears a fan failure
    // that was not there, 136 sets it and 135 ends the leak. Three changes for two partners make
    // the six lines below.
    for (const int32_t event : {134, 134, 137, 136, 135})
        service.block.FromPart(new EventSignal('x', event, 0, -1, false));
    EXPECT_TRUE(service.block.remote.Next({"5 EV_LEAK on", "6 EV_LEAK on", "5 EV_FAN_FAILED on", "6 EV_FAN_FAILED on",
                                           "5 EV_LEAK off", "6 EV_LEAK off"}));
    // A newcomer is greeted with the present state: the fan failure that is still standing, not
    // the "off" of a fresh service.
    service.Connect(7);
    EXPECT_TRUE(WaitUntil([&] { return Service::Has(service.block.remote.Lines(), "7 EV_FAN_FAILED on"); }));
    service.block.remote.Skip();
    service.Hold(6, Cmd::SSV);
    service.block.FromPart(new Ev(Ev::EV_SSV_OVERCURRENT));
    // Partners 5 and 7 are connected as well, but only the holder is told.
    EXPECT_TRUE(service.block.remote.Next({"6 EV_SSV_OVERCURRENT"}));
    // Numbers beyond the module's parts are traced and dropped.
    service.block.FromPart(new Ev(Ev::EV_LOCK, 9, true));
    EXPECT_TRUE(service.Traced(Q + "EV_LOCK for unknown hardware 9 and deletes it"));
}

TEST(TorvilanRemoteServiceTest, AClearIsNeverAnsweredAndALockOfAnUnknownPartnerMakesItAPartner)
{
    Service service;
    (void)service.block.core.takeTriggers();
    // Both requests count, for a part nobody has locked and for hardware that does not exist: a
    // clear concerns the module, so neither lock nor presence is asked for.
    service.block.Request(5, Cmd::VLV_2, Cmd::CLER);
    service.block.Request(5, 7, Cmd::CLER);
    // The service takes the requests on its own thread: the triggers come once it has.
    std::vector<int32_t> triggers;
    // Taken triggers are not handed out again, so each round's share is added to the list before
    // counting.
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<int32_t> more = service.block.core.takeTriggers();
        triggers.insert(triggers.end(), more.begin(), more.end());
        return std::count(triggers.begin(), triggers.end(), REMOTE_CLEAR) >= 2;
    }));
    // The wait ends at two or more; this makes sure that it was not more.
    EXPECT_EQ(2, std::count(triggers.begin(), triggers.end(), REMOTE_CLEAR));
    // A partner the broker never announced: its module text is empty, and it hears of changes from now on.
    service.Send(9, Cmd::PMP, Cmd::LOCK);
    RemoteTorvilanCommandSig* lock = nullptr;
    // The LOCK is passed to the pump as a signal, and the test takes it out to look at the module
    // text inside.
    ASSERT_TRUE(WaitUntil([&] { return (lock = service.block.pump.Take()) != nullptr; }));
    // The colon stands between two texts, as in PARTNER, and both are empty for a partner that
    // never sent a connection request.
    EXPECT_EQ(":", lock->getModule());
    // The signal belongs to the test once it is taken, so it has to be freed here.
    lock->free();
    service.block.FromPart(new EventSignal('x', 134, 0, -1, false));
    // Partner 9 is told along with the two connected ones, although its LOCK has not been answered
    // yet: asking was enough to be listed.
    EXPECT_TRUE(service.block.remote.Next({"5 EV_LEAK on", "6 EV_LEAK on", "9 EV_LEAK on"}));
}
}  // namespace
