#include "VeltoCanCtrl.h"
#include "VeltoCtrl.h"
#include "VeltoIf.h"
#include "VeltoReceiveRing.h"

#include "BiosDriver.h"
#include "BusTestSupport.h"
#include "CmdLineParams.h"
#include "FunctionProcess.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
VeltoMessage Numbered(uint8_t number)
{
    VeltoMessage message;
    VeltoMsgBuild(message, VELTO_CH_TVK, false, 3, VELTO_NO_DESTINATION);
    message.data[0] = number;
    return message;
}

VeltoMessage Directed(uint32_t channel, uint32_t type, uint32_t destination)
{
    VeltoMessage message;
    VeltoMsgBuild(message, channel, true, 3, destination);
    VeltoMsgSetHeader(message, type, destination);
    return message;
}

// A controller whose supervision result and send answer the test sets.
class StubCtrl : public VeltoCtrl
{
public:
    bool Attach(VeltoIf*) override { return true; }
    int Supervise() override { return state; }
    bool Send(const VeltoMessage& message) override
    {
        sent.push_back(message);
        return accept;
    }
    int state = VeltoIf::STATE_OFFLINE;
    bool accept = true;
    std::vector<VeltoMessage> sent;
};

// A controller whose receiving thread sets the state itself, as the pipe's does: the hub's "online"
// comes while the router supervises, after the controller has read the state it answers.
class OnlineDuringSupervision : public StubCtrl
{
public:
    bool Attach(VeltoIf* owner) override
    {
        bus = owner;
        return true;
    }
    int Supervise() override
    {
        const int found = bus->GetBusState();
        if (std::exchange(onlineComes, false))
            bus->SetBusState(VeltoIf::STATE_ONLINE);
        return found;
    }
    VeltoIf* bus = nullptr;
    bool onlineComes = true;
};
} // namespace

TEST(VeltoReceiveRing, AFullRingRefusesTheNewMessageAndNeverReadsAsEmpty)
{
    VeltoReceiveRing ring(4);
    EXPECT_TRUE(ring.IsEmpty());
    for (uint8_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ring.Store(Numbered(i)));
    EXPECT_FALSE(ring.Store(Numbered(9)));
    ASSERT_FALSE(ring.IsEmpty());
    // The entries come out in order across the wrap; the refused one never appears.
    std::vector<uint8_t> seen;
    for (int round = 0; round < 2; ++round)
    {
        while (!ring.IsEmpty())
        {
            seen.push_back(ring.Front().data[0]);
            ring.Release();
        }
        EXPECT_TRUE(ring.Store(Numbered(static_cast<uint8_t>(10 + round))));
    }
    while (!ring.IsEmpty())
    {
        seen.push_back(ring.Front().data[0]);
        ring.Release();
    }
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 10, 11}), seen);
    ring.Release();  // an empty ring is left as it is
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(VeltoIf, TheNodeFilterPassesOnlyDirectedMessagesToLocalNodes)
{
    VeltoIf bus(new StubCtrl, 4);
    VeltoMessage nmt;
    VeltoMsgBuild(nmt, VELTO_CH_NMT, true, 7, VELTO_NO_DESTINATION);
    struct Case
    {
        VeltoMessage message;
        bool before;  // before node 7 is local
        bool after;
    } cases[] = {
        {Numbered(0), true, true},                                              // S_TO_ALL
        {Directed(VELTO_CH_TVK, VELTO_B_START_ALL, VELTO_NO_DESTINATION), true, true},
        {nmt, true, true},                                                      // channel 0
        {Directed(VELTO_CH_TVK, VELTO_S_TO_ONE, 7), false, true},
        {Directed(VELTO_CH_TVK, VELTO_S_TO_ONE, 8), false, false},
        {Directed(VELTO_CH_TVK, VELTO_S_TO_ONE, 31), false, false},             // no hosted node is 31
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.before, bus.IsForLocalNode(c.message.descriptor, c.message.data[0])) << c.message.descriptor;
    bus.SetLocalNode(7);
    bus.SetLocalNode(31);  // out of the table: ignored
    for (const Case& c : cases)
        EXPECT_EQ(c.after, bus.IsForLocalNode(c.message.descriptor, c.message.data[0])) << c.message.descriptor;
    bus.ClearLocalNode(7);
    EXPECT_FALSE(bus.IsForLocalNode(cases[3].message.descriptor, cases[3].message.data[0]));
}

TEST(VeltoIf, TheStateIsTheControllersAndOnlyOnlineSends)
{
    auto* controller = new StubCtrl;
    VeltoIf bus(controller, 4);
    ASSERT_TRUE(bus.Init(-1, -1, -1));
    bus.Start();
    EXPECT_EQ(VeltoIf::STATE_STARTING, bus.GetBusState());
    // Without LAN controller the LAN counts as offline.
    const int states[] = {VeltoIf::STATE_NOT_STARTED, VeltoIf::STATE_STARTING, VeltoIf::STATE_OFFLINE,
                          VeltoIf::STATE_ONLINE};
    const int combined[] = {VeltoIf::STATE_NOT_STARTED, VeltoIf::STATE_STARTING, VeltoIf::STATE_OFFLINE,
                            VeltoIf::STATE_ONLINE};
    for (int i = 0; i < 4; ++i)
    {
        controller->state = states[i];
        EXPECT_EQ(combined[i], bus.GetState());
        EXPECT_FALSE(bus.IsLanOnline());
    }
    EXPECT_TRUE(bus.Send(Numbered(1)));
    controller->accept = false;
    EXPECT_FALSE(bus.Send(Numbered(2)));
    controller->state = VeltoIf::STATE_OFFLINE;
    bus.GetState();
    EXPECT_FALSE(bus.Send(Numbered(3)));
    EXPECT_EQ(2u, controller->sent.size());
    // SendTo names its medium and checks no state; there is no LAN controller.
    EXPECT_FALSE(bus.SendTo(Numbered(4), "LAN"));
    EXPECT_FALSE(bus.SendTo(Numbered(4), "PIPE"));
    controller->accept = true;
    EXPECT_TRUE(bus.SendTo(Numbered(4), "CAN"));
    EXPECT_EQ(3u, controller->sent.size());
}

// The hub says "online" once: an answer of the supervision that was read before it must not undo it.
TEST(VeltoIf, AnOnlineThatComesDuringTheSupervisionStands)
{
    auto* controller = new OnlineDuringSupervision;
    VeltoIf bus(controller, 4);
    ASSERT_TRUE(bus.Init(-1, -1, -1));
    bus.Start();
    EXPECT_EQ(VeltoIf::STATE_ONLINE, bus.GetState());
    EXPECT_EQ(VeltoIf::STATE_ONLINE, bus.GetState()) << "it stays online";
    EXPECT_TRUE(bus.Send(Numbered(1)));
}

TEST(VeltoIf, OnlyTheReceiveProcessReadsTheRingInOrder)
{
    PanicRecorder panics;
    VeltoIf bus(new StubCtrl, 8);
    EXPECT_EQ(nullptr, bus.CheckRxQueue());
    EXPECT_EQ(std::vector<std::string>{"CheckRxQueue: to be used by VeltoRxProc only"}, panics.Texts());

    std::atomic<bool> ready{false};
    std::atomic<bool> initialised{false};
    std::vector<uint8_t> seen;
    std::atomic<bool> done{false};
    FunctionProcess receiver("VeltoIfReceiver", [&] {
        OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
        ready = true;
        while (!initialised)
            OSUtil::Delay(1);
        while (seen.size() < 5)
        {
            if (const VeltoMessage* message = bus.CheckRxQueue())
            {
                seen.push_back(message->data[0]);
                bus.ReleaseRxEntry();
            }
        }
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return ready.load(); }));
    ASSERT_TRUE(bus.Init(receiver.Pid(), -1, -1));
    initialised = true;
    for (uint8_t i = 0; i < 5; ++i)
        EXPECT_TRUE(bus.StoreReceived(Numbered(i)));
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3, 4}), seen);
    EXPECT_EQ(1u, panics.Texts().size());
}

TEST(VeltoIf, AKillEndsTheReceiveWait)
{
    VeltoIf bus(new StubCtrl, 8);
    std::atomic<bool> initialised{false};
    std::atomic<bool> waiting{false};
    std::atomic<bool> returned{false};
    {
        FunctionProcess receiver("VeltoIfKilled", [&] {
            OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
            // Only the receive process may look, and it is that only once Init has named it.
            while (!initialised)
                OSUtil::Delay(1);
            waiting = true;
            bus.CheckRxQueue();
            returned = true;
        });
        ASSERT_TRUE(bus.Init(receiver.Pid(), -1, -1));
        initialised = true;
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    }
    // The handle's kill waited for the process's end.
    EXPECT_TRUE(returned.load());
}

TEST(VeltoIf, BothReceiveRingsAreServedInTurnTheLanRingFirstAfterABusMessage)
{
    VeltoIf bus(new StubCtrl, 8);
    RingReader reader(bus, "VeltoIfTwoRings");
    ASSERT_TRUE(bus.Init(reader.Pid(), -1, -1));
    VeltoMessage message;
    for (uint16_t descriptor : {0x0108, 0x0128, 0x0148})
    {
        message.descriptor = descriptor;
        EXPECT_TRUE(bus.StoreReceived(message));
    }
    for (uint16_t descriptor : {0x0508, 0x0528})
    {
        message.descriptor = descriptor;
        EXPECT_TRUE(bus.StoreLanReceived(message));
    }
    reader.Go();
    ASSERT_TRUE(reader.WaitForCount(5));
    EXPECT_EQ((std::vector<uint16_t>{0x0508, 0x0108, 0x0528, 0x0128, 0x0148}), reader.Received());
}

TEST(VeltoIf, OnABoardTheBusControllerIsTheCanControllerAndTheLanNeedsTheIpStack)
{
    const std::string saved = GetCmdLineParams();
    BiosDriver driver("MSCAN", 0);
    struct Case
    {
        const char* commandLine;
        bool ipStack;
        bool lan;
    };
    for (const Case& c : {Case{"prog", false, false}, Case{"prog", true, true}, Case{"prog /NOCAP", true, false}})
    {
        SCOPED_TRACE(std::string(c.commandLine) + (c.ipStack ? " with ip_stack" : ""));
        SetCmdLineParams(c.commandLine);
        std::unique_ptr<FunctionProcess> ipStack;
        if (c.ipStack)
            ipStack = std::make_unique<FunctionProcess>("ip_stack", [] {
                bool running = true;
                OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
                OSUtil::WaitFastSem(1, &running);
            });
        VeltoIf bus(&driver, 2);
        EXPECT_NE(nullptr, dynamic_cast<VeltoCanCtrl*>(bus.GetController()));
        EXPECT_EQ(c.lan, bus.GetLanController() != nullptr);
    }
    SetCmdLineParams(saved.c_str());
}

// A message may be taken before its count arrives; that count must not end a later wait on an empty
// ring (the receive process would turn to its signals while messages keep coming), a wake request must.
TEST(VeltoIf, ALateCountDoesNotEndTheReceiveWaitAWakeRequestDoes)
{
    VeltoIf bus(new StubCtrl, 8);
    std::atomic<bool> initialised{false};
    std::atomic<int> looks[3] = {-2, -2, -2};
    FunctionProcess receiver("VeltoIfLateCount", [&] {
        OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
        while (!initialised)
            OSUtil::Delay(1);
        for (std::atomic<int>& look : looks)
        {
            const VeltoMessage* message = bus.CheckRxQueue();
            look = message != nullptr ? message->data[0] : -1;
            if (message != nullptr)
                bus.ReleaseRxEntry();
        }
    });
    ASSERT_TRUE(bus.Init(receiver.Pid(), -1, -1));
    initialised = true;
    EXPECT_TRUE(bus.StoreReceived(Numbered(1)));
    ASSERT_TRUE(WaitUntil([&] { return looks[0].load() != -2; }));
    EXPECT_EQ(1, looks[0].load());

    OSUtil::SignalFastSem(receiver.Pid());
    ASSERT_TRUE(WaitUntil([&] { return OSUtil::GetFastSemValue(receiver.Pid()) == 0; }));
    EXPECT_TRUE(bus.StoreReceived(Numbered(2)));
    ASSERT_TRUE(WaitUntil([&] { return looks[1].load() != -2; }));
    EXPECT_EQ(2, looks[1].load());

    bus.WakeReceiver();
    ASSERT_TRUE(WaitUntil([&] { return looks[2].load() != -2; }));
    EXPECT_EQ(-1, looks[2].load());
}
