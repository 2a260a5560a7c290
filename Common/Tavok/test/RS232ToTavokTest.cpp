/*
 * Runs the serial transport against a fake RS232 driver and checks it from both ends: the reads,
 * writes and settings that reach the driver, and the signals that reach a collector in the
 * dispatcher's place. SerialLine builds the two processes; a test then feeds bytes or completes
 * transfers on one side and takes the resulting signals on the other. Connect has to run before
 * units can be framed: until the red card has come in, the transport reads single bytes and gives
 * units straight back. A write time-out happens only when a test sends the expiry itself.
 */
#include "CallSite.h"
#include "CommandHandlerFixture.h"
#include "FakeRS232Driver.h"
#include "ManualTimers.h"
#include "NetworkSig.h"
#include "PanicRecorder.h"
#include "RS232ToTavok.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Laid out like a frame: length 6, socket field 0xFFFF and two data bytes FF FF, the same two
// bytes that Connect expects in the request.
const Bytes RED_CARD = {0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t SERIAL = RS232ToTavok::RS232_SOURCE;

// The transport on a fake driver, with a collector in place of the dispatcher; no timer runs by itself.
class SerialLine
{
public:
    SerialLine()
    {
        // The collector's process has to exist before createProcess below, which is given its pid.
        dispatcherPid = OSUtil::CreateProcess(&dispatcher, "FakeTavokDispatcher", 8192, 21, 0, 0);
        OSUtil::StartProcess(dispatcherPid);
        auto fake = std::make_unique<FakeRS232Driver>();
        // The fake moves into the transport on the next line, so the raw pointer is fetched first;
        // it is good only while the transport lives.
        driver = fake.get();
        transport = std::make_unique<RS232ToTavok>(std::move(fake));
        pid = transport->createProcess(dispatcherPid);
        OSUtil::StartProcess(pid);
    }
    ~SerialLine()
    {
        (void)OSUtil::KillProcess(pid);  // another process, no time limit
        (void)OSUtil::KillProcess(dispatcherPid);
        // Asked after both processes have ended, so no transfer is still running, and before the
        // members go, since the driver dies with the transport.
        EXPECT_EQ(0, driver->Overlaps());
    }

    // A red card on the line: the controller is announced and its request handed on, then a head is read.
    void Connect(CallSite where = CallSite::current())
    {
        driver->Feed(RED_CARD, where);
        ExpectEvent(NetworkSig::NEW_NODE, where);
        SignalHandle<TavokSig> request = dispatcher.TakeOne<TavokSig>(where);
        // ASSERT leaves only this function; the calling test goes on after a failure here.
        ASSERT_NE(nullptr, request);
        EXPECT_EQ(MakeSid(SERIAL, 0, TavokSig::SOCKET_FLOW), request->getSid());
        EXPECT_EQ(TavokSig::KIND_DATA, request->getKind());
        EXPECT_EQ((Bytes{0xFF, 0xFF}), DataOf(*request));
        // Waiting for the head read makes sure the transport has changed from single bytes to
        // frames, so a following CompleteRead meets the read it is meant for.
        EXPECT_TRUE(driver->WaitForRead(TavokSig::HEAD_SIZE, where));
    }
    void Give(TavokSig* unit) { OSUtil::Send(unit, pid); }
    // The socket number 0x0812 must agree with the bytes 0x08, 0x12 that Frame writes.
    void Give(const Bytes& data) { Give(MakeUnit(data, MakeSid(SERIAL, 0, 0x0812))); }

    // The default argument is evaluated where the function is called, so a failure in this shared
    // check names the test's line and not this one.
    void ExpectEvent(int32_t event, CallSite where = CallSite::current())
    {
        SignalHandle<NetworkSig> change = dispatcher.TakeOne<NetworkSig>(where);
        ASSERT_NE(nullptr, change) << "at line " << where.line();
        EXPECT_EQ(event, change->getEvent()) << "at line " << where.line();
        EXPECT_EQ(SERIAL, change->getSource());
        EXPECT_EQ(0, change->getNode());
        EXPECT_EQ(NetworkSig::CONTROLLER, change->getNodeType());
    }
    // The next unit back at the dispatcher: its kind, Err and data.
    void ExpectUnit(int32_t kind, int32_t error, const Bytes& data,
                    CallSite where = CallSite::current())
    {
        SignalHandle<TavokSig> unit = dispatcher.TakeOne<TavokSig>(where);
        ASSERT_NE(nullptr, unit) << "at line " << where.line();
        EXPECT_EQ(kind, unit->getKind()) << "at line " << where.line();
        EXPECT_EQ(error, unit->getErr()) << "at line " << where.line();
        EXPECT_EQ(SERIAL, unit->getSource());
        EXPECT_EQ(0, unit->getNode());
        EXPECT_EQ(data, DataOf(*unit)) << "at line " << where.line();
    }
    // Expires the newest timer, as the timer server would.
    void ExpireWriteTimer()
    {
        // Needs a timer that has been started, as back() on an empty list is undefined; wait for
        // the write first. Handle and time are taken from the recorded timer, so the signal
        // matches the write under way.
        const ManualTimers::Timer timer = timers.Timers().back();
        OSUtil::Send(new TimeOverSignal(0, timer.handle, timer.timeMs, 1), pid);
    }

    // Members are destroyed from the bottom up: the transport goes first, while the collector and
    // the timers that it works with still exist.
    ManualTimers timers;
    SignalCollector dispatcher;
    int32_t dispatcherPid = -1;
    FakeRS232Driver* driver = nullptr;
    std::unique_ptr<RS232ToTavok> transport;
    int32_t pid = -1;
};

// The frame image of a unit on socket 0x0812 with the data.
Bytes Frame(const Bytes& data)
{
    // The length counts the four head bytes too and goes out high byte first: 896 data bytes give
    // 900, or 0x0384, sent as 03 84.
    const size_t length = data.size() + 4;
    Bytes frame = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x08, 0x12};
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

TEST(RS232ToTavok, StartOpensAndConfiguresUnitZeroAndReadsSingleBytes)
{
    SerialLine line;
    // The first one-byte read comes after opening and configuring, so once it is pending the
    // driver's records below are complete.
    EXPECT_TRUE(line.driver->WaitForRead(1));
    EXPECT_EQ((std::pair<uint32_t, uint32_t>{0, 4096}), line.driver->Opened());
    EXPECT_EQ(static_cast<Peripheral*>(line.transport.get()), line.driver->User());
    // 115200 baud, 8 data bits, parity 'N', 1 stop bit, and the end mark; the driver orders by tag.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0x300, 1},
                                                           {0x380, 0},
                                                           {0x381, 1},
                                                           {0x382, 1},
                                                           {0x383, 1},
                                                           {0x1000, 115200},
                                                           {0x1001, 512},
                                                           {0x1002, 512},
                                                           {0x1003, 8},
                                                           {0x1004, 1},
                                                           {0x1005, 78},
                                                           {0x1006, 0xFFFFFFFFu},
                                                           {0xFFFFFFFFu, 0}}),
              line.driver->Config());
}

TEST(RS232ToTavok, TheRedCardIsFoundAtAnyOffsetOfTheNoise)
{
    // The noises are chosen to mislead a simple search. After {00} the card's own 00 follows a
    // false start; after {00 06 FF} the byte that breaks the match is already the first of the
    // real card; the fourth noise ends in a new beginning, 00 06, that also fails.
    const Bytes noises[] = {{}, {0x00}, {0x00, 0x06, 0xFF}, {0x00, 0x06, 0xFF, 0xFF, 0xFF, 0x00, 0x06}, {1, 2, 3, 4, 5, 6, 7}};
    for (const Bytes& noise : noises)
    {
        SCOPED_TRACE(noise.size());
        // A new line for each noise, so that no half-finished match is carried into the next case.
        SerialLine line;
        line.driver->Feed(noise);
        EXPECT_TRUE(line.driver->WaitForRead(1));
        EXPECT_EQ(0u, line.dispatcher.Count());
        line.Connect();
    }
}

TEST(RS232ToTavok, UnitsAreReadAsHeadAndBodyAndHandedOnInOrder)
{
    SerialLine line;
    line.Connect();
    // Length 9 less the four head bytes makes the transport ask for 5 data bytes; the other two
    // bytes are socket 5. In the second head, length 6 leaves 2.
    line.driver->CompleteRead({0x00, 0x09, 0x00, 0x05});
    line.driver->CompleteRead({1, 2, 3, 4, 5});
    line.driver->CompleteRead({0x00, 0x06, 0x12, 0x34});
    line.driver->CompleteRead({6, 7});
    // A further head read shows that the second body has been dealt with and the line is ready for
    // another frame.
    EXPECT_TRUE(line.driver->WaitForRead(4));
    SignalHandle<TavokSig> first = line.dispatcher.TakeOne<TavokSig>();
    SignalHandle<TavokSig> second = line.dispatcher.TakeOne<TavokSig>();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(MakeSid(SERIAL, 0, 5), first->getSid());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5}), DataOf(*first));
    EXPECT_EQ(MakeSid(SERIAL, 0, 0x1234), second->getSid());
    EXPECT_EQ((Bytes{6, 7}), DataOf(*second));
    EXPECT_EQ(TavokSig::KIND_DATA, second->getKind());
}

TEST(RS232ToTavok, AFrameLengthOutsideFiveTo5000ResetsTheLine)
{
    // The limits apply to the whole frame: 5 is a head with one data byte and 5000 a head with
    // 4996, while 4, a head without data, is already refused.
    const struct
    {
        uint16_t frameLength;
        bool valid;
    } cases[] = {{0, false}, {4, false}, {5, true}, {5000, true}, {5001, false}, {0xFFFF, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frameLength);
        SerialLine line;
        line.Connect();
        line.driver->CompleteRead({static_cast<uint8_t>(c.frameLength >> 8), static_cast<uint8_t>(c.frameLength), 0, 7});
        if (c.valid)
        {
            // Only a valid head is followed by a body; for the others the head alone ends the
            // connection.
            const Bytes body(c.frameLength - 4u, 0x5A);
            line.driver->CompleteRead(body);
            line.ExpectUnit(TavokSig::KIND_DATA, 0, body);
            continue;
        }
        // The controller is gone, and the line waits for the next red card.
        line.ExpectEvent(NetworkSig::REMOVED_NODE);
        // Connecting again proves that the transport went back to searching for the red card and
        // did not stay in frame mode.
        line.Connect();
    }
}

TEST(RS232ToTavok, UnitsAreWrittenOneAtATimeEachUnderItsTimeOut)
{
    SerialLine line;
    line.Connect();
    const Bytes first(896, 0x11);
    const Bytes second(996, 0x22);
    line.Give(first);
    line.Give(second);
    ASSERT_TRUE(line.driver->WaitForWrite());
    // Two units were given but only one timer exists: the second unit waits in the queue, and its
    // time does not start until its own write does.
    ASSERT_EQ(1u, line.timers.Timers().size());
    // The time allowed grows with the length: 896 data bytes get 2000 ms, and the 100 bytes more
    // of the second unit get 2100 ms.
    EXPECT_EQ(2000u, line.timers.Timers()[0].timeMs);
    EXPECT_EQ(1, line.timers.Timers()[0].repetition);
    EXPECT_EQ(Frame(first), line.driver->CompleteWrite());
    line.ExpectUnit(TavokSig::KIND_DONE, 0, first);

    EXPECT_EQ(Frame(second), line.driver->CompleteWrite());
    line.ExpectUnit(TavokSig::KIND_DONE, 0, second);
    // Read only after both units have come back, so both timers must have been stopped by then.
    const std::vector<ManualTimers::Timer> timers = line.timers.Timers();
    ASSERT_EQ(2u, timers.size());
    EXPECT_EQ(2100u, timers[1].timeMs);
    EXPECT_TRUE(timers[0].killed);
    EXPECT_TRUE(timers[1].killed);
}

TEST(RS232ToTavok, AUnitGivenWithoutControllerComesBackAtOnce)
{
    SerialLine line;
    line.Give(Bytes{1, 2});
    line.ExpectUnit(TavokSig::KIND_TRANSMIT_ERROR, RS232ToTavok::TRANSMIT_FAILED, {1, 2});
    // No timer means that no write was started; the unit never got as far as the driver.
    EXPECT_TRUE(line.timers.Timers().empty());
}

TEST(RS232ToTavok, AWriteTimeOutFailsEveryUnitAndEndsTheConnection)
{
    SerialLine line;
    line.Connect();
    line.Give(Bytes{1});
    line.Give(Bytes{2});
    line.Give(Bytes{3});
    // Once the write is under way, unit 1 is out of the queue and its timer exists, which
    // ExpireWriteTimer relies on.
    ASSERT_TRUE(line.driver->WaitForWrite());
    line.ExpireWriteTimer();
    // The queued units at the reset, then the aborted one when its write reports back.
    line.ExpectUnit(TavokSig::KIND_TRANSMIT_ERROR, RS232ToTavok::TRANSMIT_FAILED, {2});
    line.ExpectUnit(TavokSig::KIND_TRANSMIT_ERROR, RS232ToTavok::TRANSMIT_FAILED, {3});
    line.ExpectUnit(TavokSig::KIND_TRANSMIT_ERROR, RS232ToTavok::TRANSMIT_FAILED, {1});
    line.ExpectEvent(NetworkSig::REMOVED_NODE);
    line.Connect();
}

TEST(RS232ToTavok, FailedTransfersEndTheConnection)
{
    // One line goes through a failed read and then a failed write; the Connect after each shows
    // that the transport recovers from it.
    SerialLine line;
    line.Connect();
    line.driver->FailRead(TavokSig::HEAD_SIZE, 5);
    line.ExpectEvent(NetworkSig::REMOVED_NODE);

    line.Connect();
    line.Give(Bytes{9});
    (void)line.driver->CompleteWrite(7);
    line.ExpectUnit(TavokSig::KIND_TRANSMIT_ERROR, RS232ToTavok::TRANSMIT_FAILED, {9});
    line.ExpectEvent(NetworkSig::REMOVED_NODE);
    line.Connect();
}

TEST(RS232ToTavok, TheHandlersDropRequestResetsWithoutRemovedNode)
{
    SerialLine line;
    line.Connect();
    line.Give(Bytes{4});
    ASSERT_TRUE(line.driver->WaitForWrite());
    auto* drop = new NetworkSig();
    // Here the signal travels towards the transport. If the transport answered with REMOVED_NODE,
    // the Connect at the end would meet it in place of NEW_NODE and fail.
    drop->setEvent(NetworkSig::DROP);
    OSUtil::Send(drop, line.pid);
    line.ExpectUnit(TavokSig::KIND_TRANSMIT_ERROR, RS232ToTavok::TRANSMIT_FAILED, {4});
    // The next event is the next controller's arrival.
    line.Connect();
}

TEST(RS232ToTavok, OnlyDsrHighAndOverrunResetTheLine)
{
    // Code 104 has no named constant here and stands for events that the transport must ignore.
    const struct
    {
        uint32_t code;
        bool resets;
    } cases[] = {{RS232ToTavok::DCD_LOW, false}, {RS232ToTavok::DSR_LOW, false}, {RS232ToTavok::DSR_HIGH, true},
                 {RS232ToTavok::OVERRUN, true}, {104, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        SerialLine line;
        line.Connect();
        line.driver->Event(c.code);
        if (c.resets)
        {
            line.ExpectEvent(NetworkSig::REMOVED_NODE);
            continue;
        }
        // Still connected: a unit given after the event is written.
        line.Give(Bytes{8});
        // The driver gets the frame only while a controller is connected; after a reset the unit
        // would come back with a transmit error.
        EXPECT_EQ(Frame({8}), line.driver->CompleteWrite());
        line.ExpectUnit(TavokSig::KIND_DONE, 0, {8});
    }
}

TEST(RS232ToTavok, ARefusedReadAfterTheRedCardIsFatalAndEndsTheConnection)
{
    // Keeps the text of a fatal error and lets the test go on, so the recovery afterwards can be
    // checked as well.
    PanicRecorder panics;
    SerialLine line;
    line.driver->Feed({0x00, 0x06, 0xFF, 0xFF, 0xFF});
    // The read of the red card's last byte is under way: the next one is the read after the red card.
    ASSERT_TRUE(line.driver->WaitForRead(1));
    line.driver->RefuseNextRead(0);
    line.driver->Feed({0xFF});
    // The controller is announced and its request handed on before the refused read takes effect,
    // so the removal comes third.
    line.ExpectEvent(NetworkSig::NEW_NODE);
    SignalHandle<TavokSig> request = line.dispatcher.TakeOne<TavokSig>();
    line.ExpectEvent(NetworkSig::REMOVED_NODE);
    // The 0 in the text is the result that RefuseNextRead was told to give.
    EXPECT_EQ((std::vector<std::string>{"RS232 IndicationSig(): Read returns 0"}), panics.Texts());
    line.Connect();
}

TEST(RS232ToTavok, ASecondTransportIsFatal)
{
    PanicRecorder panics;
    {
        // Both transports live in this block. Leaving it must free the single place again, since
        // the third transport below adds no second text to the record.
        RS232ToTavok first(std::make_unique<FakeRS232Driver>());
        RS232ToTavok second(std::make_unique<FakeRS232Driver>());
    }
    RS232ToTavok again(std::make_unique<FakeRS232Driver>());
    EXPECT_EQ((std::vector<std::string>{"mspRS232Connection 2nd instance"}), panics.Texts());
}
} // namespace
