#include "VeltoIf.h"
#include "VeltoPipeCtrl.h"

#include "BusTestSupport.h"
#include "FunctionProcess.h"
#include "PanicRecorder.h"
#include "PipePath.h"
#include "SeqPacketSocket.h"
#include "WakeEvent.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>

namespace
{
// A pipe name of its own for every test, so that tests running at once never share a socket.
std::string UniquePipeName()
{
    static std::atomic<int> counter{0};
    return "\\\\.\\pipe\\PipeCtrlTest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// The server end of a bus pipe, as the hub holds it, for one client.
class FakeHub
{
public:
    explicit FakeHub(const std::string& pipeName) : path(PipePath(pipeName))
    {
        unlink(path.c_str());
        listener = SeqPacketSocket::Listen(path);
    }
    ~FakeHub() { unlink(path.c_str()); }
    bool Accept()
    {
        client = listener.Accept(stop);
        return client.IsValid();
    }
    void SendRaw(const uint8_t* bytes, uint32_t size) { client.Send(bytes, size); }
    void Control(uint8_t code)
    {
        const uint8_t bytes[10] = {0, 0, code};
        SendRaw(bytes, 10);
    }
    int Receive(uint8_t* buffer) { return client.Receive(buffer, 16, stop); }
    void Drop() { client = SeqPacketSocket(); }

    std::string path;
    WakeEvent stop;
    SeqPacketSocket listener;
    SeqPacketSocket client;
};

// A bus interface over a pipe controller.
struct PipeBus : ControllerBus
{
    explicit PipeBus(const std::string& pipeName)
        : ControllerBus(new VeltoPipeCtrl(pipeName, 512), 16, "PipeCtrlReceiver", "PipeCtrlSender", false),
          controller(static_cast<VeltoPipeCtrl*>(bus.GetController()))
    {
    }

    VeltoPipeCtrl* controller;
};
} // namespace

TEST(VeltoPipeCtrl, TheWireFormIsTheDescriptorHighByteFirstThenTheData)
{
    VeltoMessage message;
    message.descriptor = 0x1234;
    for (uint8_t i = 0; i < 8; ++i)
        message.data[i] = static_cast<uint8_t>(0xA0 + i);
    uint8_t wire[10];
    VeltoPipeCtrl::Encode(message, wire);
    EXPECT_EQ(0x12, wire[0]);
    EXPECT_EQ(0x34, wire[1]);
    EXPECT_EQ(0xA7, wire[9]);
    const VeltoMessage back = VeltoPipeCtrl::Decode(wire);
    EXPECT_EQ(0x1234, back.descriptor);
    EXPECT_EQ(0xA0, back.data[0]);
}

TEST(VeltoPipeCtrl, WithoutServerTheBusIsOfflineAfterElevenSupervisions)
{
    const std::string name = UniquePipeName();
    unlink(PipePath(name).c_str());
    PipeBus pipe(name);
    pipe.bus.Start();
    for (int tick = 0; tick < 10; ++tick)
        EXPECT_EQ(VeltoIf::STATE_STARTING, pipe.bus.GetState()) << tick;
    EXPECT_EQ(VeltoIf::STATE_OFFLINE, pipe.bus.GetState());
    EXPECT_EQ(0, pipe.SendOnTransmitProcess(VeltoMessage{}));
}

TEST(VeltoPipeCtrl, ControlMessagesSwitchTheStateAndBusMessagesReachTheRing)
{
    PanicRecorder panics;
    const std::string name = UniquePipeName();
    FakeHub hub(name);
    PipeBus pipe(name);
    pipe.bus.Start();
    ASSERT_TRUE(hub.Accept());
    ASSERT_TRUE(WaitUntil([&] { return pipe.bus.GetBusState() == VeltoIf::STATE_OFFLINE; }));

    hub.Control(3);
    ASSERT_TRUE(WaitUntil([&] { return pipe.bus.GetBusState() == VeltoIf::STATE_ONLINE; }));
    hub.Control(7);  // ignored
    hub.Control(4);
    ASSERT_TRUE(WaitUntil([&] { return pipe.bus.GetBusState() == VeltoIf::STATE_OFFLINE; }));
    hub.Control(3);
    ASSERT_TRUE(WaitUntil([&] { return pipe.bus.GetBusState() == VeltoIf::STATE_ONLINE; }));
    EXPECT_EQ(0, pipe.received.load());  // no control message reaches the ring

    // A short message is dropped; of a longer one the first ten bytes count.
    const uint8_t shortMessage[4] = {0x12, 0x34, 1, 2};
    hub.SendRaw(shortMessage, sizeof(shortMessage));
    const uint8_t longMessage[12] = {0x66, 0x68, 0x10, 1, 2, 3, 4, 5, 6, 7, 0xEE, 0xEE};
    hub.SendRaw(longMessage, sizeof(longMessage));
    ASSERT_TRUE(WaitUntil([&] { return pipe.received.load() == 1; }));
    EXPECT_EQ(0x6668, pipe.lastDescriptor.load());

    // Only the transmit process sends; the descriptor goes high byte first.
    VeltoMessage message;
    message.descriptor = 0x1234;
    message.data[7] = 0x77;
    EXPECT_FALSE(pipe.controller->Send(message));
    // A control message never leaves the firmware.
    EXPECT_EQ(0, pipe.SendOnTransmitProcess(VeltoMessage{}));
    EXPECT_EQ(1, pipe.SendOnTransmitProcess(message));
    uint8_t wire[16];
    ASSERT_EQ(10, hub.Receive(wire));
    EXPECT_EQ(0x12, wire[0]);
    EXPECT_EQ(0x34, wire[1]);
    EXPECT_EQ(0x77, wire[9]);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(VeltoPipeCtrl, ABrokenPipeIsOfflineAtOnceAndTheClientConnectsAgain)
{
    const std::string name = UniquePipeName();
    FakeHub hub(name);
    PipeBus pipe(name);
    pipe.bus.Start();
    ASSERT_TRUE(hub.Accept());
    hub.Control(3);
    ASSERT_TRUE(WaitUntil([&] { return pipe.bus.GetBusState() == VeltoIf::STATE_ONLINE; }));
    hub.Drop();
    ASSERT_TRUE(WaitUntil([&] { return pipe.bus.GetBusState() == VeltoIf::STATE_OFFLINE; }));
    VeltoMessage message;
    message.descriptor = 0x0028;
    EXPECT_EQ(0, pipe.SendOnTransmitProcess(message));
    ASSERT_TRUE(hub.Accept());
    hub.Control(3);
    ASSERT_TRUE(WaitUntil([&] { return pipe.bus.GetBusState() == VeltoIf::STATE_ONLINE; }));
    EXPECT_EQ(1, pipe.SendOnTransmitProcess(message));
}

// A bus that sends more than the ring holds is the outside's doing: the message that finds the ring full
// is dropped and the pipe goes on (its next control message still reaches the bus).
TEST(VeltoPipeCtrl, AFullRingDropsTheNewMessageAndThePipeGoesOn)
{
    PanicRecorder panics;
    const std::string name = UniquePipeName();
    FakeHub hub(name);
    VeltoIf bus(new VeltoPipeCtrl(name, 512), 2);  // room for one message; nobody reads
    bus.Init(-1, -1, -1);
    bus.Start();
    ASSERT_TRUE(hub.Accept());
    hub.Control(3);
    ASSERT_TRUE(WaitUntil([&] { return bus.GetBusState() == VeltoIf::STATE_ONLINE; }));
    const uint8_t message[10] = {0x66, 0x68, 0x10};
    for (int sent = 0; sent < 3; ++sent)
        hub.SendRaw(message, 10);
    hub.Control(4);
    ASSERT_TRUE(WaitUntil([&] { return bus.GetBusState() == VeltoIf::STATE_OFFLINE; }));
    EXPECT_TRUE(panics.Texts().empty());
}
