// A CAN master locks and drives the valve through its CAN-slave valve service: the broker's side is a
// stand-in that notes what the service sends it, and the master's signals come as from the broker.
#include "AsyncTraceLines.h"
#include "CanSlaveValveSig.h"
#include "DisconnectSig.h"
#include "EventSignal.h"
#include "OSUtilHunt.h"
#include "RegServiceSig.h"
#include "RequestConnectSig.h"
#include "RotaryValveTokens.h"
#include "ServiceAvailableSig.h"
#include "ValveBlock.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* MASTER = "A1234B:XY12345678";
constexpr uint16_t INIT = CanSlaveValveCommandSig::RS_CS_VALVE_INIT;
constexpr uint16_t POS = CanSlaveValveCommandSig::RS_CS_VALVE_POS;

std::string DescribeBroker(SigBase* signal)
{
    // The valve's position-cluster server registers its own service meanwhile.
    if (auto* service = signalCast<RegServiceSig>(signal); service != nullptr && service->serviceName == "CanSlaveValve")
        return "service " + service->serviceName;
    if (auto* request = signalCast<RequestConnectSig>(signal))
        return "request " + std::to_string(request->rsid) + " refused " + std::to_string(request->refused);
    if (auto* event = signalCast<CanSlaveValveEventSig>(signal))
        return "event " + std::to_string(event->rsid) + " " + std::to_string(event->getCode()) + " " +
               std::to_string(event->getParameter());
    if (auto* disconnect = signalCast<DisconnectSig>(signal))
        return "disconnect " + std::to_string(disconnect->rsid);
    if (signalCast<ServiceAvailableSig>(signal) != nullptr)
        return "available";
    return {};
}

// The valve in service with its CAN-slave valve service registered at the broker.
class CanSlaveValveServiceTest : public ::testing::Test
{
public:
    CanSlaveValveServiceTest()
    {
        block.core.run([&] { EXPECT_TRUE(OSUtil::Hunt("CanSlaveValveService", 0, &service, nullptr)); });
        block.StartUp();
        EXPECT_TRUE(Next({"service CanSlaveValve"}));
    }

    // Waits until the broker's notes since the last call are these.
    bool Next(const Texts& expected)
    {
        const bool arrived = WaitUntil([&] { return block.remote.Lines().size() >= taken + expected.size(); });
        const Texts lines = block.remote.Lines();
        const Texts got(lines.begin() + static_cast<std::ptrdiff_t>(taken), lines.end());
        taken = lines.size();
        EXPECT_EQ(expected, got);
        return arrived && expected == got;
    }
    // A signal of the broker to the service.
    void FromBroker(SigBase* signal)
    {
        block.core.run([&] { OSUtil::SendAs(signal, service, block.remote.Pid()); });
    }
    void Connect(uint16_t rsid) { FromBroker(new RequestConnectSig(rsid, MASTER, "CanSlaveValve")); }
    void Master(uint16_t rsid, uint16_t code, int32_t parameter)
    {
        FromBroker(new CanSlaveValveCommandSig(rsid, code, parameter));
    }
    void Disconnect(uint16_t rsid) { FromBroker(new DisconnectSig(rsid)); }
    bool ModeIs(int32_t mode)
    {
        return WaitUntil([&] { return block.valve->getMode() == mode; });
    }
    // The valve has a job in flight that waits for the drive.
    void HoldAJob(int32_t position)
    {
        block.drive.SetHolding(true);
        const size_t before = block.drive.Requests().size();
        EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).posSet, {position}));
        ASSERT_TRUE(block.drive.WaitForCount(before + 1));
    }

    ValveBlock block{&DescribeBroker};
    int32_t service = -1;
    size_t taken = 0;
};

TEST_F(CanSlaveValveServiceTest, OneMasterLocksCommandsAndReleasesTheValve)
{
    (void)block.core.takeTriggers();
    Connect(5);
    ASSERT_TRUE(Next({"request 5 refused 0"}));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_CAN_SLAVE));
    // Remote services allowed, and the valve locked (with what the controller's rules make of that).
    const std::vector<int32_t> triggers = block.core.takeTriggers();
    ASSERT_GE(triggers.size(), 2u);
    EXPECT_EQ((std::vector<int32_t>{384, 376}), std::vector<int32_t>(triggers.begin(), triggers.begin() + 2));
    // A command of another connection goes nowhere; the master's init is answered from the books.
    Master(6, INIT, 0);
    Master(5, INIT, 0);
    EXPECT_TRUE(Next({"event 5 3 1", "event 5 4 0"}));
    const size_t before = block.drive.Requests().size();
    Master(5, POS, 3);
    EXPECT_TRUE(Next({"event 5 2 3"}));
    ASSERT_EQ(before + 1, block.drive.Requests().size());
    EXPECT_EQ('1', block.drive.Requests().back()[0]);

    // The host's own commands only keep the books now.
    EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).posSet, {2}));
    EXPECT_EQ("12345/0", block.Command(RotaryValveTokens::forIndex(0).tildePos, {100}));
    // The local unlock has nothing to take from the master.
    block.Send(new EventSignal('x', 80, 0, -1, false));
    Master(5, INIT, 0);
    EXPECT_TRUE(Next({"event 5 3 3", "event 5 4 0"}));
    EXPECT_EQ(RotaryValve::MODE_CAN_SLAVE, block.valve->getMode());
    EXPECT_EQ(before + 1, block.drive.Requests().size());

    // The master leaves: the valve is the host's again and the service takes the next master at once.
    Disconnect(5);
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_NORMAL));
    Connect(7);
    EXPECT_TRUE(Next({"request 7 refused 0"}));
}

TEST_F(CanSlaveValveServiceTest, APositionTheValveHasNotFailsAndMovesNothing)
{
    Connect(5);
    ASSERT_TRUE(Next({"request 5 refused 0"}));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_CAN_SLAVE));
    const size_t before = block.drive.Requests().size();
    // The valve of the block has six positions.
    for (const int32_t position : {0, 7, 255, -1})
    {
        Master(5, POS, position);
        EXPECT_TRUE(Next({"event 5 1 " + std::to_string(position)})) << position;
    }
    EXPECT_EQ(before, block.drive.Requests().size());
    // The set position stayed: the init answers the position the valve is at.
    Master(5, INIT, 0);
    EXPECT_TRUE(Next({"event 5 3 1", "event 5 4 0"}));
}

TEST_F(CanSlaveValveServiceTest, DriveErrorsReachTheMasterWithTheStateOnceItAskedForIt)
{
    Connect(5);
    ASSERT_TRUE(Next({"request 5 refused 0"}));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_CAN_SLAVE));
    block.drive.SetError(4);
    // Before its init the master hears of the failed switch, not of the state.
    Master(5, POS, 2);
    EXPECT_TRUE(Next({"event 5 1 0"}));
    Master(5, INIT, 0);
    EXPECT_TRUE(Next({"event 5 3 0", "event 5 4 3"}));
    // In ERROR a position fails at once with the position asked for.
    const size_t before = block.drive.Requests().size();
    Master(5, POS, 3);
    EXPECT_TRUE(Next({"event 5 1 3"}));
    EXPECT_EQ(before, block.drive.Requests().size());
    // Clearing the error only asks the event controller; the valve stays in ERROR until it answers.
    (void)block.core.takeTriggers();
    Master(5, CanSlaveValveCommandSig::RS_CS_VALVE_CLEAR_ERROR, 0);
    Master(5, POS, 3);
    EXPECT_TRUE(Next({"event 5 1 3"}));
    EXPECT_EQ((std::vector<int32_t>{91}), block.core.takeTriggers());
}

TEST_F(CanSlaveValveServiceTest, AFurtherMasterIsRefusedAndTheServiceWaitsForTheValveToBeFree)
{
    Connect(5);
    ASSERT_TRUE(Next({"request 5 refused 0"}));
    Connect(6);
    EXPECT_TRUE(Next({"request 6 refused 1"}));
    Disconnect(6);
    Master(6, INIT, 0);
    Disconnect(5);
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_NORMAL));
    // No disconnect goes back for the master's own; the valve's notice makes the service available.
    EXPECT_TRUE(Next({"available"}));
    Connect(6);
    EXPECT_TRUE(Next({"request 6 refused 0"}));
}

TEST_F(CanSlaveValveServiceTest, TheLocalLockTakesTheValveAndDisconnectsTheMasterOnce)
{
    Connect(5);
    ASSERT_TRUE(Next({"request 5 refused 0"}));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_CAN_SLAVE));
    block.Send(new EventSignal('x', 81, 0, -1, false));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_NORMAL_LOCKED));
    EXPECT_TRUE(Next({"disconnect 5"}));
    Connect(6);
    EXPECT_TRUE(Next({"request 6 refused 1"}));
    block.Send(new EventSignal('x', 80, 0, -1, false));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_NORMAL));
    EXPECT_TRUE(Next({"available"}));
    Connect(6);
    EXPECT_TRUE(Next({"request 6 refused 0"}));
}

TEST_F(CanSlaveValveServiceTest, TheValveReportingToAMasterThatHasGoneStopsNothing)
{
    Connect(5);
    ASSERT_TRUE(Next({"request 5 refused 0"}));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_CAN_SLAVE));
    block.drive.SetHolding(true);
    const size_t before = block.drive.Requests().size();
    Master(5, POS, 3);
    ASSERT_TRUE(block.drive.WaitForCount(before + 1));
    // The local lock waits for the switch; the master's unlock meanwhile is refused, and the service
    // lets the master go.
    std::unique_ptr<AsyncTraceLines> trace;
    block.core.run([&] {
        trace = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"CanSlaveValveService"},
                                                  TraceScope::ASYNC | TraceScope::LEVEL1);
    });
    auto traced = [&](const std::string& line) {
        return WaitUntil([&] {
            const Texts lines = trace->Lines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    };
    block.Send(new EventSignal('x', 81, 0, -1, false));
    Disconnect(5);
    ASSERT_TRUE(traced("CanSlaveValveService receives CanSlaveValveSignal with TYPE_UNLOCK and clears mDisconnectPending"));
    block.drive.SetHolding(false);
    block.drive.ReleaseHeld();
    // The switch's done finds no master: dropped. The valve is locked for local use.
    EXPECT_TRUE(traced("CanSlaveValveService drops CanSlaveValveSignal with TYPE_EVENT, event 2, parameter 3: no client connected"));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_NORMAL_LOCKED));
    block.core.run([&] { trace.reset(); });
    block.Send(new EventSignal('x', 80, 0, -1, false));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_NORMAL));
    Connect(8);
    EXPECT_TRUE(Next({"request 8 refused 0"}));
}

TEST_F(CanSlaveValveServiceTest, ALockWaitsForTheDriveAndCanBeOverriddenMeanwhile)
{
    // The lock waits for the job in flight; a further request meanwhile is refused.
    HoldAJob(4);
    Connect(5);
    Connect(6);
    EXPECT_TRUE(Next({"request 6 refused 1"}));
    EXPECT_EQ(RotaryValve::MODE_NORMAL, block.valve->getMode());
    block.drive.SetHolding(false);
    block.drive.ReleaseHeld();
    EXPECT_TRUE(Next({"request 5 refused 0"}));
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_CAN_SLAVE));
    Disconnect(5);
    ASSERT_TRUE(ModeIs(RotaryValve::MODE_NORMAL));
    EXPECT_TRUE(Next({"available"}));

    // The waiting lock is refused at once when something overrides it; the service opens again once
    // the valve is free.
    struct Case
    {
        const char* what;
        int32_t position;
        std::function<void(CanSlaveValveServiceTest&)> overriding;
        int32_t mode;
        Texts atOnce;
        Texts afterLocalUnlock;
    };
    const Case cases[] = {
        {"the master's own disconnect", 5, [](CanSlaveValveServiceTest& t) { t.Disconnect(7); },
         RotaryValve::MODE_NORMAL, {"request 7 refused 1", "available"}, {}},
        {"the local lock", 6, [](CanSlaveValveServiceTest& t) { t.block.Send(new EventSignal('x', 81, 0, -1, false)); },
         RotaryValve::MODE_NORMAL_LOCKED, {"request 7 refused 1"}, {"available"}},
    };
    for (const Case& c : cases)
    {
        HoldAJob(c.position);
        Connect(7);
        c.overriding(*this);
        EXPECT_TRUE(Next(c.atOnce)) << c.what;
        EXPECT_TRUE(ModeIs(c.mode)) << c.what;
        block.drive.SetHolding(false);
        block.drive.ReleaseHeld();
        block.Send(new EventSignal('x', 80, 0, -1, false));
        ASSERT_TRUE(ModeIs(RotaryValve::MODE_NORMAL)) << c.what;
        EXPECT_TRUE(Next(c.afterLocalUnlock)) << c.what;
    }
}
}  // namespace
