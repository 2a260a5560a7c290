#include "GPIOHandler.h"

#include "AbortSignal.h"
#include "CanSlaveAppSig.h"
#include "FixedPoint.h"
#include "GPIOCommandTable.h"
#include "GPIOParameterTable.h"
#include "GpioInputPin.h"
#include "ParElemKinds.h"
#include "TotabSignal.h"
#include "ControllerBlock.h"
#include "DisconnectSig.h"
#include "GPIOCommandSig.h"
#include "GPIOEventSig.h"
#include "InitSignal.h"
#include "ProcessTestSupport.h"
#include "RequestConnectSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>

#include <string>
#include <vector>

namespace
{
// A command of token with the arguments given: integers, and fixed-point numbers of their decimals.
struct Argument
{
    bool fixed;
    int32_t integer;
    FixedPoint number;
};
Argument Int(int32_t value)
{
    return {false, value, FixedPoint()};
}
Argument Fixed(int32_t integer, int32_t fraction, int32_t decimals)
{
    return {true, 0, FixedPoint(integer, fraction, decimals)};
}

TotabSignal* Command(int32_t token, std::initializer_list<Argument> arguments)
{
    auto* command = new TotabSignal(token);
    std::unique_ptr<ParElem> head;
    ParElem* last = nullptr;
    for (const Argument& each : arguments)
    {
        ParElem* element = each.fixed ? static_cast<ParElem*>(new ParElemFixed(each.number, ParElem::DIR_INOUT, false, 1,
                                                                                false, each.number.getDecimals()))
                                      : new ParElemInt(each.integer, ParElem::DIR_INOUT, false, 1, false);
        if (last == nullptr)
            head.reset(element);
        else
            last->setNext(std::unique_ptr<ParElem>(element));
        last = element;
    }
    command->setArgList(std::move(head));
    return command;
}

// The handler of a CAN slave's lines (group 128, with contacts) after its first INIT phase, used from a
// process of a block; recording stand-ins of "CanSlaveProxy" and "Remote" take what it sends.
class GPIOHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxyProcess.onSignal = [this](SigBase* signal) {
            if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t data[8] = {};
                const uint8_t length = message->copyData(data, sizeof data);
                std::string text = std::to_string(message->getCommand());
                for (uint8_t i = 0; i < length; ++i)
                    text += " " + std::to_string(data[i]);
                toSlave.push_back(text);
                ++slaveRecorded;
            }
            signal->free();
        };
        remoteProcess.onSignal = [this](SigBase* signal) {
            if (auto* closed = signalCast<DisconnectSig>(signal))
            {
                toRemote.push_back("disconnect " + std::to_string(closed->rsid));
                ++remoteRecorded;
            }
            else if (auto* report = signalCast<GPIOEventSig>(signal))
            {
                uint16_t lines = 0;
                uint16_t edges = 0;
                report->getLevelsAndEdges(lines, edges);
                toRemote.push_back("event " + std::to_string(lines) + "," + std::to_string(edges));
                ++remoteRecorded;
            }
            signal->free();
        };
        core.run([&] {
            handler = std::make_unique<GPIOHandler>(true, 128, false);
            InitSignal init(core.id(), 1);
            init.setPid("CanSlaveProxy", proxy.pid);
            init.setPid("Remote", remote.pid);
            handler->init(init, "DQNProcess");
            handler->start();
        });
    }
    void TearDown() override
    {
        core.run([&] { handler.reset(); });
    }

    void Slave(uint8_t command, std::vector<uint8_t> data)
    {
        core.run([&] {
            auto* bytes = new uint8_t[data.size()];
            std::copy(data.begin(), data.end(), bytes);
            CanSlaveAppDataSig message(128, command, bytes, static_cast<uint8_t>(data.size()));
            EXPECT_TRUE(handler->handleSlaveData(message));
        });
    }
    void Remote(uint16_t socket, uint16_t command, uint16_t first, uint16_t second)
    {
        core.run([&] {
            GPIOCommandSig remoteCommand;
            remoteCommand.rsid = socket;
            remoteCommand.setCommand(command);
            remoteCommand.setArguments(first, second);
            handler->handleRemoteCommand(remoteCommand);
        });
    }
    // Runs the command and answers its acknowledgement and its first argument after it ran.
    std::pair<int32_t, std::string> Run(TotabSignal* command)
    {
        std::pair<int32_t, std::string> result;
        core.run([&] {
            EXPECT_TRUE(handler->handleTotabSignal(command));
            ASSERT_NE(nullptr, command);
            result.first = command->getAck();
            result.second = command->argType(0) == 0 ? "" : command->getFixedPoint(0, 0).toString();
            command->free();
        });
        return result;
    }
    bool Connect(uint16_t socket)
    {
        bool accepted = false;
        core.run([&] {
            RequestConnectSig request(socket, "P5162K:DEAAB00001", "GPIO");
            request.setSender(remote.pid);
            handler->handleConnectRequest(request);
            accepted = request.refused == 0;
        });
        return accepted;
    }
    // What the stand-ins recorded once they have recorded count entries (they also take signals that
    // they do not record, the service registration among them).
    std::vector<std::string> ToSlave(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] { return slaveRecorded >= count; }));
        return toSlave;
    }
    std::vector<std::string> ToRemote(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] { return remoteRecorded >= count; }));
        return toRemote;
    }

    RecordingProcess proxyProcess;
    ScopedProcess proxy{proxyProcess, "GPIOHandlerTestProxy"};
    RecordingProcess remoteProcess;
    ScopedProcess remote{remoteProcess, "GPIOHandlerTestRemote"};
    // Written by the stand-ins' threads before they count the entry, read once the count is reached.
    std::vector<std::string> toSlave;
    std::vector<std::string> toRemote;
    std::atomic<size_t> slaveRecorded{0};
    std::atomic<size_t> remoteRecorded{0};
    ControllerBlock core{"GPIOHandlerTestCore"};
    std::unique_ptr<GPIOHandler> handler;
};

// A client that the access closes gives back the outputs it drives and its subscriptions.
TEST_F(GPIOHandlerTest, AClientClosedByTheModeReleasesItsOutputsAndSubscriptions)
{
    EXPECT_FALSE(Connect(0x8001));
    core.run([&] { handler->setAccess(false, true); });
    EXPECT_TRUE(Connect(0x8001));
    // 0xFFFF subscribes line 7 alone; GPO2 (pin 10) is driven low, which the slave takes inverted.
    Remote(0x8001, 1, 0xFFFF, 0);
    Remote(0x8001, 2, 0x0004, 0x0000);
    Remote(0x8002, 2, 0x0008, 0x0000);
    Remote(0x8001, 9, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"3 7 0", "1 10 1"}), ToSlave(2));
    // The slave reports line 7's level (the answer to the switch-on) and then an edge.
    Slave(2, {7, 1});
    Slave(3, {7, 2});
    core.run([&] { handler->setAccess(false, false); });
    EXPECT_EQ((std::vector<std::string>{"event 128,128", "disconnect 32769"}), ToRemote(2));
    // The switch-off goes at once: nothing is awaited any more.
    EXPECT_EQ((std::vector<std::string>{"3 7 0", "1 10 1", "3 7 1", "1 10 0"}), ToSlave(4));
}

// During an abort a wait is acknowledged and placed nowhere; a wait of 1.00 minute has half its time left
// after 30 s.
TEST_F(GPIOHandlerTest, WaitsArePlacedOutsideAbortsAndAnswerTheirRemainingTime)
{
    using C = GPIOCommandTable;
    const int32_t wait = C::waitToken(GpioInputPin::FALLING, 0);
    const int32_t remaining = C::remainingToken(GpioInputPin::FALLING, 0);
    core.run([&] {
        AbortBegin begin;
        handler->abort(begin);
    });
    EXPECT_EQ(1, Run(Command(wait, {Fixed(1, 0, 2)})).first);
    EXPECT_EQ("-1.00", Run(Command(remaining, {Fixed(0, 0, 2)})).second);
    core.run([&] {
        AbortEnd end;
        handler->abort(end);
    });
    EXPECT_EQ(1, Run(Command(wait, {Fixed(1, 0, 2)})).first);
    core.run([&] {
        for (int tick = 0; tick < 300; ++tick)
            handler->tick();
    });
    EXPECT_EQ("0.50", Run(Command(remaining, {Fixed(0, 0, 2)})).second);
    // Edge reporting went on with the one wait placed.
    EXPECT_EQ((std::vector<std::string>{"3 0 0"}), ToSlave(1));
}

// Contacts: -1 leaves a contact as it is, a pulse carries its whole duration; the run pulse takes them.
TEST_F(GPIOHandlerTest, ContactsAreSetAndPulsedAndTakeTheRunPulse)
{
    using P = GPIOParameterTable;
    EXPECT_EQ(1, Run(Command(P::contactSetToken(1), {Int(-1)})).first);
    EXPECT_EQ(1, Run(Command(P::contactSetToken(1), {Int(1)})).first);
    EXPECT_EQ(1, Run(Command(GPIOCommandTable::contactPulseToken(1), {Fixed(2, 5, 1)})).first);
    EXPECT_EQ(1, Run(Command(P::runPulseToken(), {Int(1), Int(0), Fixed(1, 0, 3)})).first);
    EXPECT_EQ(0, Run(Command(P::runPulseToken(), {Int(1), Int(4), Fixed(1, 0, 3)})).first);
    EXPECT_EQ(0, Run(Command(P::runPulseToken(), {Int(2), Int(8), Fixed(0, 500, 3)})).first);
    core.run([&] { handler->onRunStart(); });
    // EC1 high, its pulse of 2500 ms; at the run start EC0 (low) pulses high for 1000 ms.
    EXPECT_EQ((std::vector<std::string>{"1 17 0", "0 17 0 0 0 9 196", "0 16 0 0 0 3 232"}), ToSlave(3));
}

// Faulty slave messages are traced and change nothing; a level report nobody waits for still counts.
TEST_F(GPIOHandlerTest, FaultySlaveMessagesAreRefusedWithoutStoppingTheHandler)
{
    Slave(2, {3});
    Slave(2, {9, 0});
    Slave(0, {30, 0, 0, 0, 0, 0});
    Slave(0, {17, 0});
    Slave(3, {12, 2});
    Slave(2, {3, 0});
    core.run([&] {
        CanSlaveAppDataSig other(128, 7, nullptr, 0);
        EXPECT_FALSE(handler->handleSlaveData(other));
    });
    core.run([&] { EXPECT_FALSE(handler->hasRemoteClients()); });
    EXPECT_TRUE(toSlave.empty());
}
}  // namespace
