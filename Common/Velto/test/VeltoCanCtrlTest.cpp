// The CAN controller on a fake driver: the test is the driver's event thread, delivering the unit's
// frames and transmission events, and the router, calling the supervision.
#include "VeltoCanCtrl.h"
#include "VeltoIf.h"

#include "BiosDriver.h"
#include "BusTestSupport.h"
#include "CanTraceCommandSig.h"
#include "CanTraceTestSupport.h"
#include "FunctionProcess.h"
#include "PanicRecorder.h"
#include "TagList.h"
#include "VeltoDummySig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t UNIT = 3;

// A CAN driver without hardware: it answers each operation with the result the test set and keeps the
// frames written and the reset tag of every configuration.
class FakeCanDriver : public BiosDriver
{
public:
    FakeCanDriver() : BiosDriver("MSCAN", 0) {}

    int32_t DriverInit() override { return initResult; }
    int32_t OpenUnit(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord, bool) override
    {
        openedUnit = unit;
        openedWord = openWord;
        openedPeripheral = peripheral;
        openedFurtherWord = furtherWord;
        return openResult;
    }
    int32_t StartUnit(uint32_t unit, bool) override
    {
        startedUnit = unit;
        return startResult;
    }
    int32_t SetConfig(uint32_t, TagList* tags, bool) override
    {
        uint32_t value = 99;
        tags->get(VeltoCanCtrl::TAG_RESET, value);
        std::lock_guard<std::mutex> guard(lock);
        configurations.push_back(value);
        return configResult;
    }
    int32_t Write(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool) override
    {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(UNIT, unit);
        EXPECT_EQ(0u, word);
        EXPECT_EQ(8u, *length);
        written.push_back(*static_cast<const VeltoMessage*>(buffer));
        return writeResult;
    }
    std::vector<VeltoMessage> Written()
    {
        std::lock_guard<std::mutex> guard(lock);
        return written;
    }
    std::vector<uint32_t> Configurations()
    {
        std::lock_guard<std::mutex> guard(lock);
        return configurations;
    }

    std::atomic<int32_t> initResult{1};
    std::atomic<int32_t> openResult{1};
    std::atomic<int32_t> startResult{1};
    std::atomic<int32_t> configResult{1};
    std::atomic<int32_t> writeResult{1};
    uint32_t openedUnit = 0;
    uint32_t openedWord = 0;
    Peripheral* openedPeripheral = nullptr;
    uint32_t openedFurtherWord = 77;
    uint32_t startedUnit = 0;

private:
    std::mutex lock;
    std::vector<VeltoMessage> written;
    std::vector<uint32_t> configurations;
};

// A transmit process that sends the test's message on the controller whenever it receives a signal;
// the controller's Send then waits on this process's fast semaphore.
class SendingProcess : public RunnableObject
{
public:
    explicit SendingProcess(VeltoCtrl& controller) : controller(controller) {}
    void sigHandler(SigBase* signal) override
    {
        signal->free();
        result = controller.Send(message) ? 1 : 0;
    }
    VeltoCtrl& controller;
    VeltoMessage message;
    std::atomic<int> result{-1};
};

// A bus interface on the CAN controller of the fake driver, with a receive process that keeps what
// reaches ring 1 and a transmit process.
struct CanBus
{
    // reading false: the receive process leaves the ring alone.
    explicit CanBus(uint32_t ringEntries = 16, bool reading = true)
        : controller(new VeltoCanCtrl(&driver, UNIT)), bus(controller, ringEntries), sending(*controller),
          sender(sending, "CanCtrlSender"), reader(bus, "CanCtrlReceiver", reading)
    {
        OSUtil::SetFastSem(0, sender.pid);
        attached = bus.Init(reader.Pid(), sender.pid, -1);
        reader.Go();
    }
    // Starts the bus and brings it online: start frame, its transmit event, the next supervision.
    void BringOnline()
    {
        bus.Start();
        ASSERT_EQ(VeltoIf::STATE_OFFLINE, bus.GetState());
        Transmitted();
        ASSERT_EQ(VeltoIf::STATE_ONLINE, bus.GetState());
    }
    // The unit reports the end of a transmission.
    void Transmitted() { controller->HandleTX(0, 0, 0); }
    // The unit delivers a received frame.
    void Receive(const VeltoCanCtrl::Frame& frame) { controller->HandleRX(reinterpret_cast<uintptr_t>(&frame), 1, 0); }
    // Starts a send on the transmit process.
    void StartSend(const VeltoMessage& message)
    {
        sending.message = message;
        sending.result = -1;
        OSUtil::Send(new VeltoDummySig, sender.pid);
    }
    int SendResult()
    {
        WaitUntil([this] { return sending.result.load() >= 0; }, "the send's result");
        return sending.result;
    }

    FakeCanDriver driver;
    VeltoCanCtrl* controller;
    VeltoIf bus;
    SendingProcess sending;
    BusProcess sender;
    bool attached = false;
    RingReader reader;
};

// A frame as the unit records it: identifier word with junk in its low 4 bits, the length code apart.
VeltoCanCtrl::Frame FrameOf(const VeltoMessage& message)
{
    VeltoCanCtrl::Frame frame{};
    frame.identifier = static_cast<uint16_t>((message.descriptor & 0xFFF0) | 0x5);
    for (int i = 0; i < 4; ++i)
        frame.data[i].word = static_cast<uint16_t>(message.data[2 * i] << 8 | message.data[2 * i + 1]);
    frame.lengthCode = static_cast<uint8_t>(message.descriptor & 0x0F);
    return frame;
}

VeltoMessage ToAll(uint32_t channel, uint32_t node)
{
    VeltoMessage message;
    VeltoMsgBuild(message, channel, false, node, VELTO_NO_DESTINATION);
    message.data[7] = 0x77;
    return message;
}
} // namespace

TEST(VeltoCanCtrl, AttachInitialisesOpensAndStartsTheUnitWithTheControllerAsItsPeripheral)
{
    CanBus can;
    EXPECT_TRUE(can.attached);
    EXPECT_EQ(UNIT, can.driver.openedUnit);
    EXPECT_EQ(0x6000u, can.driver.openedWord);
    EXPECT_EQ(static_cast<Peripheral*>(can.controller), can.driver.openedPeripheral);
    EXPECT_EQ(0u, can.driver.openedFurtherWord);
    EXPECT_EQ(UNIT, can.driver.startedUnit);

    // Each of the three refused makes the attach fail.
    for (int refused = 0; refused < 3; ++refused)
    {
        SCOPED_TRACE(refused);
        FakeCanDriver driver;
        (refused == 0 ? driver.initResult : refused == 1 ? driver.openResult : driver.startResult) = 0;
        VeltoCanCtrl controller(&driver, UNIT);
        EXPECT_FALSE(controller.Attach(nullptr));
    }
}

TEST(VeltoCanCtrl, TheFirstSupervisionWritesAZeroStartFrameAndTheBusGoesOnlineOnlyAfterItsTransmitEvent)
{
    CanBus can;
    can.bus.Start();
    EXPECT_EQ(VeltoIf::STATE_OFFLINE, can.bus.GetState());
    EXPECT_EQ(std::vector<uint32_t>{0}, can.driver.Configurations());  // the start list
    ASSERT_EQ(1u, can.driver.Written().size());
    const VeltoMessage start = can.driver.Written()[0];
    EXPECT_EQ(0, start.descriptor);
    for (uint8_t byte : start.data)
        EXPECT_EQ(0, byte);
    // Without the transmit event the bus stays offline.
    EXPECT_EQ(VeltoIf::STATE_OFFLINE, can.bus.GetState());
    EXPECT_EQ(VeltoIf::STATE_OFFLINE, can.bus.GetState());
    can.Transmitted();
    EXPECT_EQ(VeltoIf::STATE_ONLINE, can.bus.GetState());
    EXPECT_EQ(1u, can.driver.Written().size());
}

TEST(VeltoCanCtrl, TheDriverRefusingTheStartConfigurationOrTheStartFrameIsFatal)
{
    for (bool refuseConfig : {true, false})
    {
        SCOPED_TRACE(refuseConfig);
        PanicRecorder panics;
        CanBus can;
        (refuseConfig ? can.driver.configResult : can.driver.writeResult) = 0;
        can.bus.Start();
        can.bus.GetState();
        EXPECT_EQ(std::vector<std::string>{refuseConfig ? "Supervise: MSCAN start failed" : "Supervise: MSCAN write failed"},
                  panics.Texts());
    }
}

TEST(VeltoCanCtrl, ASendWritesTheFrameAndWaitsForItsTransmission)
{
    CanBus can;
    // Offline nothing is written.
    can.StartSend(ToAll(4, 2));
    EXPECT_EQ(0, can.SendResult());
    EXPECT_TRUE(can.driver.Written().empty());

    can.BringOnline();
    const VeltoMessage message = ToAll(4, 2);
    can.StartSend(message);
    ASSERT_TRUE(WaitUntil([&] { return can.driver.Written().size() == 2; }));
    EXPECT_EQ(message.descriptor, can.driver.Written()[1].descriptor);
    EXPECT_EQ(0x77, can.driver.Written()[1].data[7]);
    EXPECT_EQ(-1, can.sending.result.load());  // waits for the transmit event
    can.Transmitted();
    EXPECT_EQ(1, can.SendResult());

    // A frame the driver refuses is not waited for.
    can.driver.writeResult = 0;
    can.StartSend(message);
    EXPECT_EQ(0, can.SendResult());
}

TEST(VeltoCanCtrl, ATransmissionPendingAtTheSecondTickResetsTheUnitAndRestartsTheBus)
{
    CanBus can;
    can.BringOnline();
    can.StartSend(ToAll(4, 2));
    ASSERT_TRUE(WaitUntil([&] { return can.driver.Written().size() == 2; }));
    // A frame received meanwhile shows the hardware alive: the count starts again.
    EXPECT_EQ(VeltoIf::STATE_ONLINE, can.bus.GetState());
    can.Receive(FrameOf(ToAll(5, 9)));
    EXPECT_EQ(VeltoIf::STATE_ONLINE, can.bus.GetState());
    EXPECT_EQ(std::vector<uint32_t>{0}, can.driver.Configurations());
    EXPECT_EQ(VeltoIf::STATE_STARTING, can.bus.GetState());
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), can.driver.Configurations());  // the reset list
    EXPECT_EQ(0, can.SendResult());
    // The next supervision starts the unit again.
    EXPECT_EQ(VeltoIf::STATE_OFFLINE, can.bus.GetState());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 0}), can.driver.Configurations());
}

TEST(VeltoCanCtrl, ReceivedFramesReachTheRingOnlyWhileOnlineAndThroughTheNodeFilter)
{
    CanBus can;
    can.bus.Start();
    can.bus.GetState();
    const VeltoMessage early = ToAll(5, 9);
    can.Receive(FrameOf(early));
    can.Transmitted();
    can.bus.GetState();

    VeltoMessage toNode7;
    VeltoMsgBuild(toNode7, 9, true, 3, 7);
    VeltoMsgSetHeader(toNode7, VELTO_S_TO_ONE, 7);
    can.Receive(FrameOf(toNode7));  // node 7 is not here
    can.bus.SetLocalNode(7);
    can.Receive(FrameOf(toNode7));
    const VeltoMessage late = ToAll(6, 4);
    can.Receive(FrameOf(late));
    ASSERT_TRUE(can.reader.WaitForCount(2));
    // The descriptor carries the frame's length code, not the identifier word's low bits.
    EXPECT_EQ((std::vector<uint16_t>{toNode7.descriptor, late.descriptor}), can.reader.Received());
}

TEST(VeltoCanCtrl, ErrorEventsAndAFullRingAreReportedByTheNextSupervision)
{
    struct Case
    {
        uint32_t event;
        const char* text;
    };
    for (const Case& c : {Case{0x20, "Supervise: MSCAN rx buffer overrun"}, Case{0x30, "Supervise: MSCAN rx buffer overrun"},
                          Case{0x10, "Supervise: MSCAN bus off"}, Case{0x01, nullptr}})
    {
        SCOPED_TRACE(c.event);
        PanicRecorder panics;
        CanBus can;
        can.BringOnline();
        can.controller->HandleEX(c.event);
        EXPECT_TRUE(panics.Texts().empty());
        can.bus.GetState();
        EXPECT_EQ(c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{}, panics.Texts());
    }

    PanicRecorder panics;
    CanBus can(2, false);  // room for one message, nobody reads
    can.BringOnline();
    can.Receive(FrameOf(ToAll(5, 1)));
    can.Receive(FrameOf(ToAll(5, 2)));
    can.Receive(FrameOf(ToAll(5, 3)));
    can.bus.GetState();
    EXPECT_EQ(std::vector<std::string>{"Supervise: receive queue full"}, panics.Texts());
}

TEST(VeltoCanCtrl, InTheExclusiveModeOfTheBusTraceFramesGoToTheTraceAndOnlyInjectedMessagesAreWritten)
{
    ManualTicks ticks(100, 950, 50);
    CanTraceProcess trace;
    BusProcess traceProcess(trace, "CanTraceProcess");
    ASSERT_TRUE(WaitUntil([&] { return trace.GetPid() != -1; }));
    CanBus can;
    can.BringOnline();
    OSUtil::Send(new CanTraceCommandSig(CanTraceCommandSig::ONLY), trace.GetPid());
    OSUtil::Send(new CanTraceCommandSig(CanTraceCommandSig::ON), trace.GetPid());
    TraceTick(trace);
    ASSERT_TRUE(trace.IsExclusive());

    // The firmware's own send is taken and not written; a message injected from elsewhere is written.
    can.StartSend(ToAll(4, 2));
    EXPECT_EQ(1, can.SendResult());
    EXPECT_EQ(1u, can.driver.Written().size());
    const VeltoMessage injected = ToAll(6, 1);
    EXPECT_TRUE(can.controller->Send(injected));
    ASSERT_EQ(2u, can.driver.Written().size());
    EXPECT_EQ(injected.descriptor, can.driver.Written()[1].descriptor);
    can.Transmitted();
    // A received frame goes to the trace only.
    can.Receive(FrameOf(ToAll(5, 9)));
    EXPECT_EQ(1u, trace.GetStatistics().received);

    OSUtil::Send(new CanTraceCommandSig(CanTraceCommandSig::OFF), trace.GetPid());
    TraceTick(trace);
    const VeltoMessage after = ToAll(5, 3);
    can.Receive(FrameOf(after));
    ASSERT_TRUE(can.reader.WaitForCount(1));
    EXPECT_EQ(std::vector<uint16_t>{after.descriptor}, can.reader.Received());
}
