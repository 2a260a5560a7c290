#include "CanSlaveAppSig.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "ParElemKinds.h"
#include "PumpBlock.h"
#include "SSVUpdateSignal.h"
#include "TorvilanEvents.h"
#include "TorvilanSSV.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The selection valve, the real process, in a block with the system definition and the module's event
// objects: the valve electronics' messages noted by a CAN-slave stand-in and answered by the test, the
// partners' LOCK and UNLOCK played by the remote service's stand-in, the event controller's internal
// events 80 (remote services allowed) and 81 (not allowed) sent by the test, the holder read with
// "ACT:SSV:LCKR?".
namespace
{
constexpr int32_t TOKEN_LOCKER = 22700;
constexpr int32_t TOKEN_SET_A = 22703;
constexpr int32_t IEV_ALLOW_REMOTE_SERVICES = 80;
constexpr int32_t IEV_DONT_ALLOW_REMOTE_SERVICES = 81;
constexpr uint8_t PAYLOAD_LENGTH = 3;
constexpr char PARTNER[] = "G7120A:DEAB000123";

std::string Message(SigBase* signal)
{
    auto* message = signalCast<CanSlaveAppDataSig>(signal);
    std::string text;
    uint8_t bytes[PAYLOAD_LENGTH] = {};
    if (message != nullptr && message->copyData(bytes, PAYLOAD_LENGTH) == PAYLOAD_LENGTH)
        text = std::to_string(message->getCommand()) + " " + std::to_string(bytes[0]) + " " + std::to_string(bytes[1]);
    signal->free();
    return text;
}

std::string Update(SigBase* signal)
{
    auto* update = signalCast<SSVUpdateSignal>(signal);
    const std::string text = update == nullptr ? std::string()
                                               : "update " + std::to_string(update->getSelector()) + " " +
                                                     std::to_string(update->getChannel());
    signal->free();
    return text;
}

class SSVBlock
{
public:
    SSVBlock()
        : core([](int32_t pid) { defineTorvilanEvents(pid); }, {},
               [this](InitSignal& init) {
                   init.setPid("CanSlaveProxy", hardware.Pid());
                   init.setPid("TorvilanRemoteService", remote.Pid());
                   init.setPid("TorvilanMain", main.Pid());
                   ssv = new TorvilanSSV;
                   ssv->Start();
               })
    {
        remote.keep = false;
        // The electronics are connected: the valve's start-up begins.
        core.run([&] { OSUtil::Send(new CanSlaveAppConSig(), ssv->GetPid()); });
    }
    ~SSVBlock()
    {
        core.run([&] {
            EXPECT_TRUE(OSUtil::KillProcess(ssv->GetPid(), OSUtil::WAIT_INFINITE));
            delete ssv;
        });
    }

    // Waits for the valve's next message to the electronics and answers it as they do: the selector and
    // channel it names, the valve fitted.
    std::string Answer()
    {
        const size_t count = answered + 1;
        if (!hardware.WaitFor(count))
            return "no message";
        const std::string message = hardware.Lines().at(answered++);
        const auto command = static_cast<uint8_t>(std::stoi(message.substr(0, 1)));
        auto* payload = new uint8_t[PAYLOAD_LENGTH]{static_cast<uint8_t>(message[2] - '0'),
                                                    static_cast<uint8_t>(message[4] - '0'), 1};
        core.run([&] {
            OSUtil::Send(new CanSlaveAppDataSig(TorvilanSSV::GROUP, command, payload, PAYLOAD_LENGTH), ssv->GetPid());
        });
        return message;
    }
    // INIT A, INIT B, SELECT A, SELECT B, each answered.
    void StartUp()
    {
        for (const char* expected : {"0 0 0", "0 1 0", "1 0 0", "1 1 0"})
            EXPECT_EQ(expected, Answer());
        ASSERT_TRUE(main.WaitFor(2));
    }
    // A partner's request; a SWITCH with the selector and channel given.
    void Remote(uint16_t command, uint16_t selector = 0, uint16_t channel = 0)
    {
        auto* request = new RemoteTorvilanCommandSig(RemoteTorvilanCommandSig::SSV, command);
        if (command == RemoteTorvilanCommandSig::LOCK)
            request->setModule(PARTNER);
        request->setSSV(selector, channel);
        core.run([&] { OSUtil::SendAs(request, ssv->GetPid(), remote.Pid()); });
    }
    void Internal(int32_t event)
    {
        core.run([&] { OSUtil::Send(new EventSignal('I', event, 0, 0, false), ssv->GetPid()); });
    }
    // "ACT:SSV:LCKR?"
    std::string Locker()
    {
        std::string holder;
        core.run([&] {
            auto* query = new TotabSignal(TOKEN_LOCKER);
            query->setArgList(std::make_unique<ParElemStr>("", ParElem::DIR_OUT, false, 0, false));
            query->setOriginCommandUnit();
            SigBase* signal = query;
            ASSERT_EQ(OSUtil::SYNC_RETURNED, OSUtil::SendSynchronousSignal(signal, ssv->GetPid(), nullptr, 10000));
            holder = query->getStr(0, 0);
            query->free();
        });
        return holder;
    }
    // "SSVA <channel>"
    void SetA(int32_t channel) { (void)core.commandTo(ssv->GetPid(), TOKEN_SET_A, {channel}); }

    PumpBlock::StandIn hardware{"CanSlaveProxy", Message};
    PumpBlock::StandIn main{"TorvilanMain", Update};
    PumpBlock::StandIn pump{"PurgePump", [](SigBase* signal) {
                                signal->free();
                                return std::string();
                            }};
    PartStandIn remote{"TorvilanRemoteService"};

private:
    TorvilanSSV* ssv = nullptr;
    size_t answered = 0;

public:
    // Goes first: the block ends before the stand-ins it sends to.
    SystemStmBlock core;
};

constexpr char CONFIG[] = "0 EV_CONFIG SSV free present";
constexpr char LOCKED_EVENT[] = "0 EV_LOCK SSV locked";
constexpr char FREE_EVENT[] = "0 EV_LOCK SSV free";

TEST(TorvilanSSVTest, ARemoteLockWaitsForTheOutstandingMessageAndNamesItsHolderUntilTheUnlock)
{
    SSVBlock block;
    ASSERT_TRUE(block.remote.Next({CONFIG}));
    block.StartUp();
    EXPECT_EQ("", block.Locker());
    // A switch of the module's own is outstanding: the partner's LOCK waits for its reply.
    block.SetA(1);
    ASSERT_TRUE(block.hardware.WaitFor(5));
    block.Remote(RemoteTorvilanCommandSig::LOCK);
    EXPECT_EQ("", block.Locker());
    EXPECT_TRUE(block.remote.Fresh().empty());
    // A second one while the first waits is refused; the first keeps its place.
    block.Remote(RemoteTorvilanCommandSig::LOCK);
    ASSERT_TRUE(block.remote.Next({"0 LOCK SSV ERR_BUSY"}));
    EXPECT_EQ("1 0 1", block.Answer());
    ASSERT_TRUE(block.remote.Next({"0 LOCK SSV OK"}));
    EXPECT_EQ(PARTNER, block.Locker());
    // Locked: a further LOCK is refused; the partner switches the valve itself.
    block.Remote(RemoteTorvilanCommandSig::LOCK);
    ASSERT_TRUE(block.remote.Next({"0 LOCK SSV ERR_LOCKED"}));
    block.Remote(RemoteTorvilanCommandSig::SWITCH, 1, 1);
    ASSERT_TRUE(block.hardware.WaitFor(6));
    // The UNLOCK waits for the switch's reply too; then it frees the valve, which initialises anew.
    block.Remote(RemoteTorvilanCommandSig::UNLOCK);
    EXPECT_EQ(PARTNER, block.Locker());
    EXPECT_TRUE(block.remote.Fresh().empty());
    EXPECT_EQ("1 1 1", block.Answer());
    ASSERT_TRUE(block.remote.Next({"0 SWITCH SSV OK", "0 UNLOCK SSV OK"}));
    EXPECT_EQ("", block.Locker());
    EXPECT_EQ("0 0 0", block.Answer());
    // Free again: an UNLOCK finds nothing to unlock.
    block.Remote(RemoteTorvilanCommandSig::UNLOCK);
    ASSERT_TRUE(block.remote.Next({"0 UNLOCK SSV ERR_NOT_LOCKED"}));
}

TEST(TorvilanSSVTest, TheControllerWithdrawsRemoteServicesAndTakesTheValveFromItsPartner)
{
    SSVBlock block;
    ASSERT_TRUE(block.remote.Next({CONFIG}));
    block.StartUp();
    // Not allowed: the controller holds the valve, a LOCK is refused and so is an UNLOCK.
    block.Internal(IEV_DONT_ALLOW_REMOTE_SERVICES);
    ASSERT_TRUE(block.remote.Next({LOCKED_EVENT}));
    EXPECT_EQ("controller", block.Locker());
    block.Remote(RemoteTorvilanCommandSig::LOCK);
    ASSERT_TRUE(block.remote.Next({"0 LOCK SSV ERR_LOCKED"}));
    block.Remote(RemoteTorvilanCommandSig::UNLOCK);
    ASSERT_TRUE(block.remote.Next({"0 UNLOCK SSV ERR_NOT_LOCKED"}));
    // Allowed again: the partner locks at once (nothing is outstanding).
    block.Internal(IEV_ALLOW_REMOTE_SERVICES);
    ASSERT_TRUE(block.remote.Next({FREE_EVENT}));
    EXPECT_EQ("", block.Locker());
    block.Remote(RemoteTorvilanCommandSig::LOCK);
    ASSERT_TRUE(block.remote.Next({"0 LOCK SSV OK"}));
    // Withdrawn while the partner holds it: the partner is told to unlock, the controller holds it and the
    // valve initialises anew.
    block.Internal(IEV_DONT_ALLOW_REMOTE_SERVICES);
    ASSERT_TRUE(block.remote.Next({LOCKED_EVENT, "0 UNLOCK SSV OK"}));
    EXPECT_EQ("controller", block.Locker());
    EXPECT_EQ("0 0 0", block.Answer());
}
}  // namespace
