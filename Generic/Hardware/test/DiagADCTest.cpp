/*
 * Exercises the converter in three roles: reading FPGA registers directly on the main module,
 * collecting results by interrupt, and mirroring the channels of a bus slave from its messages.
 * The static DiagADC calls take no object and rest on the instance built in the core, so they are
 * made from processes of that core. The slave tests play the other side with recording processes,
 * first in place of the proxy and then behind a real CanSlaveProxy. There the sequence is
 * connection, channel mask, acknowledgement, trigger and values. What those processes record is
 * shared with the test's thread under a mutex, and the tests wait for it to arrive.
 */
#include "CanSlaveAppSig.h"
#include "CanSlaveProxy.h"
#include "CanSlaveProxySignals.h"
#include "DiagADC.h"
#include "DiagADCActive.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "FPGASimulDriver.h"
#include "FunctionProcess.h"
#include "HardwareTestSupport.h"
#include "InitSignal.h"
#include "InterruptController.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "TestParsedCommand.h"
#include "TraceProbeTestSupport.h"
#include "TraceSignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr int32_t STATIC_CORE = 2;
constexpr int32_t SLAVE_CORE = 6;

// The static core of the main module with its FPGA and its converter as the static main builds it.
class DiagADCMainModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fpga.DriverInit();
        core.Run([this] {
            adc = std::make_unique<DiagADC>();
            // The converter brings 64 channels of its own, in 32-bit registers from 0x40080200 on.
            // This unit adds 32 channels of 2 bytes each, which become channels 64 to 95.
            DiagADC::registerUnit(32, 0x40000400, 2, 0, 0);
        });
    }
    void TearDown() override
    {
        // The converter is destroyed in the core that built it, while the core and the FPGA still
        // exist.
        core.Run([this] { adc.reset(); });
    }

    FPGASimulDriver fpga;
    TestCore core{"DiagADCStatic", STATIC_CORE};
    std::unique_ptr<DiagADC> adc;
};

TEST_F(DiagADCMainModule, ChannelsAreNumberedOverTheUnitsInRegistrationOrder)
{
    fpga.SetRegister32(0x40080200, 0xAAAA1111);
    // These are the last channels of the two units: channel 63 lies 4 x 63 = 252 bytes into the
    // first, and channel 95 lies 2 x (95 - 64) = 62 bytes into the second.
    fpga.SetRegister32(0x40080200 + 4 * 63, 0xBBBB2222);
    fpga.SetRegister(0x40000400, 0x3333);
    fpga.SetRegister(0x40000400 + 62, 0x4444);
    core.Run([] {
        EXPECT_EQ(0x1111, DiagADC::GetChannel(0)) << "the low half of the 32-bit register";
        EXPECT_EQ(0x2222, DiagADC::GetChannel(63));
        EXPECT_EQ(0x3333, DiagADC::GetChannel(64));
        EXPECT_EQ(0x4444, DiagADC::GetChannel(95));
        EXPECT_TRUE(DiagADC::isChannel(95));
        EXPECT_FALSE(DiagADC::isChannel(96));
    });
    PanicRecorder panics;
    // Reading an unknown channel gives 0 and raises a panic. Callers that are not sure of a number
    // can ask isChannel first, which answers false without one.
    core.Run([] { EXPECT_EQ(0, DiagADC::GetChannel(96)); });
    EXPECT_EQ((std::vector<std::string>{"DiagADC: unknown channel"}), panics.Texts());
}

TEST_F(DiagADCMainModule, TheQueryAnswersAChannelAndRefusesOneTheConverterLacks)
{
    fpga.SetRegister(0x40000400, 1234);
    ASSERT_TRUE(CapturedRows::Register(&DiagADC::registerCommands));
    ASSERT_EQ(1u, CapturedRows::rows.size());
    EXPECT_STREQ("~ADC? <inout:Int_0_255><out:Int_0_65535>", CapturedRows::rows[0].syntax);
    EXPECT_STREQ("NULL", CapturedRows::rows[0].ownerProcessName);
    EXPECT_EQ(0x400u, CapturedRows::rows[0].occupyClassMask);
    PanicRecorder panics;
    core.Run([] {
        const TestCommand known = CapturedRows::Run(DiagADC::TOKEN_ADC, {{64}});
        EXPECT_EQ(1, known.ack);
        // Output 0 is the channel number, which the syntax declares as inout, so the converted
        // value is output 1.
        EXPECT_EQ("1234", known.outputs.at(1));
        // The refusal comes without a panic, so the query has to check the channel before it reads
        // it through GetChannel.
        const TestCommand unknown = CapturedRows::Run(DiagADC::TOKEN_ADC, {{96}});
        EXPECT_EQ(0, unknown.ack);
        EXPECT_EQ(502, unknown.replyCode);
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(DiagADCMainModule, ASecondInstanceOrABadAccessSizeIsRefused)
{
    PanicRecorder panics;
    // The inner braces end the second instance at once. Its destructor must leave the first one
    // registered, which the read of channel 64 at the end confirms.
    core.Run([] {
        { DiagADC second; }
        // A size of 3 is refused and adds no channels, so 96 stays the first number past the end.
        DiagADC::registerUnit(4, 0x40000500, 3, 0, 0);
        EXPECT_FALSE(DiagADC::isChannel(96));
    });
    EXPECT_EQ((std::vector<std::string>{"2nd instance", "unexpected accessSize"}), panics.Texts());
    fpga.SetRegister(0x40000400, 7);
    core.Run([] { EXPECT_EQ(7, DiagADC::GetChannel(64)) << "the first instance lives on"; });
}

TEST_F(DiagADCMainModule, AChannelTracePointReadsTheChannelAndZeroForOneTheConverterLacks)
{
    RecordingRawData rawData;
    fpga.SetRegister(0x40000400, 321);
    core.Run([] {
        TraceSignalProbe* probe = TraceSignalProbe::instance();
        probe->configure(1, 2, Rational(5), 0x40000000, 0x200000, 5000, 1);
        // After this, signals 5000 and 5001 are defined and 5009 is not, which the three commands
        // below depend on.
        probe->defineSignals(2, 5);
        EXPECT_EQ(0, CallShell("TPAdc(5000, 64)"));
        // A channel the converter lacks does not stop the command: the point is created, named
        // after the number, and samples as 0.
        EXPECT_EQ(0, CallShell("TPAdc(5001, 200)"));
        EXPECT_EQ(0, CallShell("TPAdc(5009, 1)")) << "an undefined signal: the point stays for TPSet";
        EXPECT_EQ(1, CallShell("TPAdc(5000)"));
        TraceSignalProbe::FoundPoint found;
        EXPECT_TRUE(probe->findTracePoint("ADC_200", found));
        EXPECT_TRUE(probe->findTracePoint("ADC_1", found));
        probe->sample();
        TraceSignalProbe::destroyInstance();
    });
    const std::vector<RecordingRawData::Sent> sent = rawData.TakeSent();
    ASSERT_EQ(1u, sent.size());
    // Just the points on defined signals are sent: 5000 with the 321 from the register and 5001
    // with 0 for channel 200. The point made for 5009 exists but does not appear.
    EXPECT_EQ((std::vector<RecordingRawData::Point>{{5000, 321, 0, Rational(1), false}, {5001, 0, 0, Rational(1), false}}),
              sent[0].points);
}

// An active converter of two units on the static core, with the simulated interrupt controller; its
// process object is driven by the test (no thread of its own).
class DiagADCActiveUnits : public ::testing::Test
{
protected:
    static constexpr uint32_t FIRST_DATA = 0x40000600;
    static constexpr uint32_t SECOND_DATA = 0x40000700;
    static constexpr uint32_t SECOND_CONTROL = 0x4000007E;
    static constexpr uint8_t SECOND_SOURCE = 5;

    void SetUp() override
    {
        fpga.DriverInit();
        // The simulated FPGA presets the first unit's results as ready; the tests start from idle units.
        fpga.SetRegister(DiagADCActive::CONTROL_ADDRESS, 0);
        interrupts.init();
    }
    // Kept out of SetUp because the tests differ in who starts the conversions: with
    // externalTrigger the owner calls trigger, without it the tick does. The first unit gets
    // channels 0 to 3 and the second one 4 and 5.
    void Build(bool externalTrigger)
    {
        core.Run([&] {
            adc = std::make_unique<DiagADCActive>(4, FIRST_DATA, externalTrigger);
            adc->registerUnit(2, SECOND_DATA, 2, SECOND_CONTROL, SECOND_SOURCE);
        });
    }
    void TearDown() override
    {
        core.Run([this] { adc.reset(); });
    }

    FPGASimulDriver fpga;
    InterruptController interrupts;
    TestCore core{"DiagADCActive", STATIC_CORE};
    std::unique_ptr<DiagADCActive> adc;
};

TEST_F(DiagADCActiveUnits, TheInterruptServesTheFirstUnitWhoseResultsAreReady)
{
    Build(true);
    uint16_t first[4] = {1, 2, 3, 4};
    uint16_t second[2] = {50, 60};
    fpga.SetRegisterBlock16(FIRST_DATA, first, 4);
    fpga.SetRegisterBlock16(SECOND_DATA, second, 2);
    // A unit's control word goes through three values here: 0x1 once a conversion is requested,
    // 0x3 when the test marks the results as ready, and 0x0 after the interrupt has served the
    // unit.
    adc->trigger();
    EXPECT_EQ(0x1, fpga.GetRegister16(DiagADCActive::CONTROL_ADDRESS));
    EXPECT_EQ(0x1, fpga.GetRegister16(SECOND_CONTROL));

    // The first unit's results are not ready: it is skipped and the second one is served.
    fpga.SetRegister(SECOND_CONTROL, 0x3);
    // Registration is closed before the first interrupt is raised; from here on a further unit is
    // turned away, as the late attempt below shows.
    adc->closeRegistration();
    EXPECT_EQ(1, InterruptController::requestInterrupt(SECOND_SOURCE, 0));
    EXPECT_EQ(0x0, fpga.GetRegister16(SECOND_CONTROL));
    // The skipped unit keeps its pending request, so it can still be served when its results come
    // in.
    EXPECT_EQ(0x1, fpga.GetRegister16(DiagADCActive::CONTROL_ADDRESS));
    // The data register already holds 1, but readChannel gives the value taken over at an
    // interrupt, and this unit has not been served yet.
    EXPECT_EQ(0, adc->readChannel(0)) << "no results of the first unit yet";
    EXPECT_EQ(50, adc->readChannel(4));
    EXPECT_EQ(60, adc->readChannel(5));
    fpga.SetRegister(DiagADCActive::CONTROL_ADDRESS, 0x3);
    EXPECT_EQ(1, InterruptController::requestInterrupt(DiagADCActive::INTERRUPT_SOURCE, 0));
    EXPECT_EQ(4, adc->readChannel(3));
    EXPECT_EQ(0, InterruptController::requestInterrupt(DiagADCActive::INTERRUPT_SOURCE, 0)) << "nothing ready";

    PanicRecorder panics;
    adc->registerUnit(2, 0x40000800, 2, 0x40000080, 6);
    // Channel 6 would have been the first one of the refused unit.
    EXPECT_EQ(0, adc->readChannel(6));
    EXPECT_EQ((std::vector<std::string>{"DiagADC: Too late for unit registration", "DiagADC: unknown channel"}),
              panics.Texts());
    // With the handlers removed, a request finds nobody to serve it and answers 0.
    adc->removeHandlers();
    EXPECT_EQ(0, InterruptController::requestInterrupt(SECOND_SOURCE, 0));
}

TEST_F(DiagADCActiveUnits, TheTickStartsConversionsUnlessTheOwnerTriggers)
{
    Build(false);
    // The test calls the tick itself, as the converter's process is not running.
    adc->tick();
    EXPECT_EQ(0x1, fpga.GetRegister16(DiagADCActive::CONTROL_ADDRESS));
    EXPECT_EQ(0x1, fpga.GetRegister16(SECOND_CONTROL));
    PanicRecorder panics;
    // Registration is still open at this point, so the refusal is due to the access size of 4 and
    // not to the time of the call.
    adc->registerUnit(1, 0x40000900, 4, 0x40000082, 7);
    EXPECT_EQ((std::vector<std::string>{"unexpected access size"}), panics.Texts());
}

TEST_F(DiagADCActiveUnits, WithAnExternalTriggerTheTickRequestsNothing)
{
    Build(true);
    // The same call that sets both control words to 0x1 in the test above must leave them at 0
    // here.
    adc->tick();
    EXPECT_EQ(0x0, fpga.GetRegister16(DiagADCActive::CONTROL_ADDRESS));
    EXPECT_EQ(0x0, fpga.GetRegister16(SECOND_CONTROL));
}

// The value of the channel as a process of the core reads it.
uint16_t ChannelOf(const TestCore& core, uint8_t channel)
{
    uint16_t value = 0;
    // The value is captured by reference, which relies on Run not returning before the function
    // has finished in the core.
    core.Run([&] { value = DiagADC::GetChannel(channel); });
    return value;
}

// A hosted slave's converter of the channels 2, 3 and 5, with a process that plays the bus-slave proxy
// and records the application messages it is sent.
class DiagADCSlaveCore : public ::testing::Test
{
protected:
    struct Message
    {
        uint8_t group;
        uint8_t command;
        std::vector<uint8_t> data;
        bool operator==(const Message&) const = default;
    };

    void SetUp() override
    {
        // The handler is in place before the converter is built, so none of its messages goes
        // unrecorded. It runs in the proxy's process, hence the lock, and it frees whatever signal
        // it gets.
        proxy.onSignal = [this](SigBase* signal) {
            std::lock_guard<std::mutex> guard(mutex);
            if (auto* data = signalCast<CanSlaveAppDataSig>(signal))
            {
                std::vector<uint8_t> bytes(data->getDataLength());
                data->copyData(bytes.data(), static_cast<uint8_t>(bytes.size()));
                messages.push_back(Message{data->getGroup(), data->getCommand(), bytes});
            }
            else if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
                registeredGroup = registration->getGroup();
            signal->free();
        };
        core.Run([this] { adc = std::make_unique<DiagADC>(std::set<uint8_t>{2, 3, 5}, true); });
        // The two start phases, as the core runs them: the proxy's pid, then the registration.
        for (int32_t phase : {1, 2})
            ToSlave([&]() -> SigBase* {
                auto* init = new InitSignal(OSUtil::GetCurrentBlock(), phase);
                init->setPid("CanSlaveProxy", proxyProcess.pid);
                return init;
            });
        // The registration for group 6 is the visible end of the second start phase; the tests
        // must not send anything before it.
        EXPECT_TRUE(WaitUntil([this] { return Registered() == 6; }));
    }
    void TearDown() override
    {
        core.Run([this] { adc.reset(); });
    }

    // Sends what make gives to the slave's process from a process of the core, and takes back an init
    // signal that it answers.
    void ToSlave(const std::function<SigBase*()>& make)
    {
        core.Run([&] {
            int32_t slave = -1;
            // The converter's process is found by its name, from a process of the same core.
            ASSERT_TRUE(OSUtil::Hunt("DiagADC", 0, &slave, nullptr));
            SigBase* signal = make();
            // This has to be asked before Send, because the signal belongs to the receiver
            // afterwards and must not be looked at again.
            const bool answered = signalCast<InitSignal>(signal) != nullptr;
            OSUtil::Send(signal, slave);
            if (answered)
            {
                // The reply goes to the process that sent the init signal, so it is received in
                // this same function. Waiting for it also keeps the two start phases in order.
                SigBase* reply = OSUtil::Receive(nullptr, 10000);
                ASSERT_NE(nullptr, reply);
                reply->free();
            }
        });
    }
    void FromSlave(uint8_t command, std::vector<uint8_t> data)
    {
        ToSlave([&]() -> SigBase* {
            // One byte more is allocated than needed, so that a message without data still has a
            // buffer; the length passed on is the real one. The array is handed over to the signal
            // and not deleted here.
            auto* bytes = new uint8_t[data.size() + 1];
            std::copy(data.begin(), data.end(), bytes);
            return new CanSlaveAppDataSig(6, command, bytes, static_cast<uint8_t>(data.size()));
        });
    }
    // Waits until at least count messages are there and returns a copy of all of them, which may
    // be more.
    std::vector<Message> Messages(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(mutex);
            return messages.size() >= count;
        }));
        std::lock_guard<std::mutex> guard(mutex);
        return messages;
    }
    int Registered()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return registeredGroup;
    }
    uint16_t Channel(uint8_t channel) { return ChannelOf(core, channel); }

    TestCore core{"DiagADCSlave", SLAVE_CORE};
    // What the proxy stand-in records outlives its process.
    std::mutex mutex;
    std::vector<Message> messages;
    int registeredGroup = -1;
    RecordingProcess proxy;
    // The process runs the proxy object above it, so it has to be declared after that object and
    // end before it.
    ScopedProcess proxyProcess{proxy, "TestSlaveProxy", core.block};
    std::unique_ptr<DiagADC> adc;
};

TEST_F(DiagADCSlaveCore, OnConnectionTheSlaveIsToldItsChannelsAndOnceAcknowledgedAskedForTheirValues)
{
    ToSlave([]() -> SigBase* { return new CanSlaveAppConSig(); });
    // The mask has one bit per channel and is sent as four bytes, highest first: bits 2, 3 and 5
    // give 4 + 8 + 32 = 0x2C.
    EXPECT_EQ((std::vector<Message>{{6, 0, {0x00, 0x00, 0x00, 0x2C}}}), Messages(1));
    // Not yet acknowledged, this trigger must send nothing. If it did, its request would take a
    // place in the list and the third message checked below would be another one.
    core.Run([] { DiagADC::trigger(); });
    FromSlave(0, {});
    // The acknowledgement is handled before the trigger that follows it in the queue.
    ToSlave([]() -> SigBase* { return new CanSlaveAppConSig(); });
    // A second message proves that the second connection was handled, and with it the
    // acknowledgement queued before it. Only then is the next trigger certain to find the slave
    // acknowledged.
    Messages(2);
    core.Run([] { DiagADC::trigger(); });
    const std::vector<Message> sent = Messages(3);
    EXPECT_EQ((Message{6, 1, {}}), sent[2]);
    EXPECT_EQ(0, Channel(5)) << "zeros until the first answer";
    // The values come in ascending channel order, two bytes each with the high byte first: 0x0102
    // for channel 2, 0x0304 for channel 3 and 0xFFFE for channel 5.
    FromSlave(1, {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE});
    EXPECT_TRUE(WaitUntil([this] { return Channel(5) == 0xFFFE; }));
    EXPECT_EQ(0x0102, Channel(2));
    EXPECT_EQ(0x0304, Channel(3));
}

TEST_F(DiagADCSlaveCore, AnAnswerOfAnotherLengthOrAnotherCommandIsDropped)
{
    // No connection or request precedes this answer; one of the right command and length is taken
    // over anyway.
    FromSlave(1, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    EXPECT_TRUE(WaitUntil([this] { return Channel(2) == 0x0102; }));
    // Three channels need 6 bytes, so these 2 are too few. The next message has the right length
    // but a command other than 1.
    FromSlave(1, {0x09, 0x09});
    FromSlave(7, {0x09, 0x09, 0x09, 0x09, 0x09, 0x09});
    // Signals are handled in order, so once the values of this last message are visible the two
    // before it have been dealt with.
    FromSlave(1, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F});
    EXPECT_TRUE(WaitUntil([this] { return Channel(5) == 0x0E0F; }));
    EXPECT_EQ(0x0A0B, Channel(2)) << "the dropped messages changed nothing and ended nothing";
}

TEST_F(DiagADCSlaveCore, AChannelOutsideTheSetOrANewUnitIsRefused)
{
    PanicRecorder panics;
    core.Run([] {
        EXPECT_FALSE(DiagADC::isChannel(4));
        EXPECT_TRUE(DiagADC::isChannel(5));
        // Channel 4 lies between served channels but is not in the set, so the number is checked
        // against the set and not against a range.
        EXPECT_EQ(0, DiagADC::GetChannel(4));
        DiagADC::registerUnit(1, 0, 2, 0, 0);
    });
    EXPECT_EQ((std::vector<std::string>{"unexpected channel", "new units not allowed"}), panics.Texts());
}

// The same converter behind the hosted core's slave proxy, with a process on the proxy's bus side that
// plays the slave's group 6: it acknowledges the channel mask and answers each request for values with
// the channels' values, big-endian.
class DiagADCSlaveOnTheBus : public ::testing::Test
{
protected:
    static constexpr uint32_t SLAVE_NODE = 12;

    void SetUp() override
    {
        slave.onSignal = [this](SigBase* signal) { answer(signal); };
        core.Run([this] {
            proxy = std::make_unique<CanSlaveProxy>(slaveProcess.pid, "P5101K", "DE12312345");
            proxy->Start();
            // The pid is stored for the converter's first start phase and for the slave's answers,
            // which go to the proxy.
            proxyPid = proxy->GetPid();
            adc = std::make_unique<DiagADC>(std::set<uint8_t>{2, 3, 5}, true);
            int32_t converter = -1;
            ASSERT_TRUE(OSUtil::Hunt("DiagADC", 0, &converter, nullptr));
            // The converter's two start phases: the proxy's pid, then its registration for group 6.
            for (int32_t phase : {1, 2})
            {
                auto* init = new InitSignal(OSUtil::GetCurrentBlock(), phase);
                init->setPid("CanSlaveProxy", proxyPid);
                OSUtil::Send(init, converter);
                SigBase* reply = OSUtil::Receive(nullptr, 10000);
                ASSERT_NE(nullptr, reply);
                reply->free();
            }
        });
    }
    void TearDown() override
    {
        core.Run([this] {
            // The converter goes first, since it sends its messages to the proxy.
            adc.reset();
            proxy.reset();
        });
    }

    // The slave at its node (or gone, at NO_NODE), then its first message, which tells the proxy that it
    // is there.
    void Connect(uint32_t node)
    {
        OSUtil::Send(new CanSlaveProxyConnectSig(node), proxyPid);
        // A slave that is gone sends nothing, so the first message is left out for NO_NODE.
        if (node != CanSlaveProxyConnectSig::NO_NODE)
            ToProxy(0, 0, {}, 0);
    }
    // What the proxy passed on to the slave: group, command and data bytes, "@node" after them.
    std::vector<std::string> Sent(size_t count)
    {
        // With a count of 0 the condition holds at once and the list is returned as it stands,
        // which the last check of the test uses for polling.
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(mutex);
            return sent.size() >= count;
        }));
        std::lock_guard<std::mutex> guard(mutex);
        return sent;
    }
    uint16_t Channel(uint8_t channel) { return ChannelOf(core, channel); }

    // Atomic because the test changes a value while the slave's process may be reading it for an
    // answer.
    std::atomic<uint16_t> values[3] = {0x0102, 0x0304, 0xFFFE};

private:
    // A negative length keeps the one the signal was built with, and any other value replaces it.
    void ToProxy(uint8_t group, uint8_t command, const std::vector<uint8_t>& data, int length)
    {
        auto* bytes = new uint8_t[data.size() + 1];
        std::copy(data.begin(), data.end(), bytes);
        auto* message = new CanSlaveAppDataSig(group, command, bytes, static_cast<uint8_t>(data.size()));
        message->channel = CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL;
        if (length >= 0)
            message->length = static_cast<uint16_t>(length);
        OSUtil::Send(message, proxyPid);
    }
    void answer(SigBase* signal)
    {
        if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        {
            std::vector<uint8_t> data(message->getDataLength());
            message->copyData(data.data(), static_cast<uint8_t>(data.size()));
            // For the channel mask this gives "6 0 0 0 0 44 @12": group 6, command 0, the four
            // mask bytes ending in 0x2C = 44, and the node.
            std::string text = std::to_string(message->getGroup()) + " " + std::to_string(message->getCommand());
            for (uint8_t byte : data)
                text += " " + std::to_string(byte);
            text += " @" + std::to_string(message->destination);
            {
                std::lock_guard<std::mutex> guard(mutex);
                sent.push_back(text);
            }
            // An empty message with the same command 0 is the acknowledgement; until it arrives
            // the converter's triggers ask for nothing.
            if (message->getGroup() == 6 && message->getCommand() == 0)
                ToProxy(6, 0, {}, -1);
            else if (message->getGroup() == 6 && message->getCommand() == 1)
            {
                std::vector<uint8_t> answer;
                for (const auto& value : values)
                {
                    // High byte first, as the converter expects it: 0x0102 is sent as 1 and then
                    // 2.
                    answer.push_back(static_cast<uint8_t>(value >> 8));
                    answer.push_back(static_cast<uint8_t>(value & 0xFF));
                }
                ToProxy(6, 1, answer, -1);
            }
        }
        signal->free();
    }

    // What the slave's stand-in records outlives its process, which ends after the core's processes.
    std::mutex mutex;
    std::vector<std::string> sent;
    RecordingProcess admin;
    ScopedProcess adminProcess{admin, "CanSlaveAdmin"};
    RecordingProcess slave;
    ScopedProcess slaveProcess{slave, "TestSlaveBus"};
    // Written from a process of the core during SetUp and read in the slave's process when it
    // answers, so it is atomic.
    std::atomic<int32_t> proxyPid{-1};

protected:
    TestCore core{"DiagADCSlaveBus", SLAVE_CORE};
    std::unique_ptr<CanSlaveProxy> proxy;
    std::unique_ptr<DiagADC> adc;
};

// Once the slave is there the converter tells it its channels (2, 3 and 5: mask 0x2C) through the proxy;
// after the acknowledgement each trigger asks for the values, which reach the channels. A slave that
// comes back is told the channels again.
TEST_F(DiagADCSlaveOnTheBus, TheSlaveIsToldItsChannelsAndItsValuesReachTheChannels)
{
    Connect(SLAVE_NODE);
    EXPECT_EQ("6 0 0 0 0 44 @12", Sent(1).front());
    EXPECT_TRUE(WaitUntil([this] {
        // Triggered again at every look, because a trigger that comes before the acknowledgement
        // is lost and a single one could leave the channels at zero.
        core.Run([] { DiagADC::trigger(); });
        return Channel(5) == 0xFFFE;
    }));
    EXPECT_EQ(0x0102, Channel(2));
    EXPECT_EQ(0x0304, Channel(3));
    const std::vector<std::string> requests = Sent(2);
    // A request for values carries no data bytes, so the node follows the command directly.
    EXPECT_EQ("6 1 @12", requests[1]);

    values[0] = 0x1111;
    EXPECT_TRUE(WaitUntil([this] {
        core.Run([] { DiagADC::trigger(); });
        return Channel(2) == 0x1111;
    }));

    Connect(CanSlaveProxyConnectSig::NO_NODE);
    Connect(SLAVE_NODE);
    EXPECT_TRUE(WaitUntil([this] {
        const std::vector<std::string> all = Sent(0);
        // The requests of the earlier triggers lie between the two masks in unknown number, so the
        // masks are counted and not looked up by position.
        return std::count(all.begin(), all.end(), "6 0 0 0 0 44 @12") == 2;
    }));
}
}  // namespace
