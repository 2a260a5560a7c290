#include "FractionBoxValve.h"

#include "CanSlaveAppSig.h"
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionCollectionPurgeSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionDataConfigSig.h"
#include "FractionDelaySensorConfigSig.h"
#include "FractionEndSig.h"
#include "FractionSetPositionSig.h"
#include "ActingAsProcess.h"
#include "EventSignal.h"
#include "ManualTimers.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "SlaveCoreTestSupport.h"
#include "TotabSignal.h"
#include "TraceServer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The valve in a block of its own, with the block's proxy and fraction collection played by the test.
class FractionBoxValveTest : public ::testing::Test
{
protected:
    FractionBoxValveTest()
    {
        valve.Make([] { return new FractionBoxValve; }, {{"CanSlaveProxy", proxy.pid}, {"FractionCollectionProcess", collection.pid}});
        for (int32_t phase = 1; phase <= 3; ++phase)
            valve.Init(phase);
    }

    // The next valve command the proxy got: command, then the value's four bytes.
    Bytes Command()
    {
        SignalHandle<CanSlaveAppDataSig> message = proxy.Take<CanSlaveAppDataSig>();
        if (message == nullptr)
            return {};
        EXPECT_EQ(FractionBoxValve::GROUP, message->getGroup());
        Bytes bytes(1 + message->getDataLength());
        bytes[0] = message->getCommand();
        (void)message->copyData(bytes.data() + 1, message->getDataLength());
        return bytes;
    }
    void Answer(const Bytes& command)
    {
        auto* data = new uint8_t[command.size() - 1];
        std::copy(command.begin() + 1, command.end(), data);
        OSUtil::Send(new CanSlaveAppDataSig(FractionBoxValve::GROUP, command[0], data, static_cast<uint8_t>(command.size() - 1)),
                     valve->GetPid());
    }
    // The reply of the request, once the valve has sent it back.
    template <class Request>
    int32_t Reply()
    {
        SignalHandle<Request> request = collection.Take<Request>();
        return request == nullptr ? -1 : request->getReply();
    }
    void Position(int32_t tray, int32_t unit)
    {
        OSUtil::Send(new FractionSetPositionSig(tray, 1, unit, 1, 1, 0, nullptr, 0, 0.0, 0.0), valve->GetPid());
    }

    // The command as a controller sends it, with its arguments; back once the valve has answered it.
    SignalHandle<TotabSignal> Command(int32_t token, std::vector<int32_t> arguments, int32_t direction = ParElem::DIR_INOUT)
    {
        auto* command = new TotabSignal(token);
        std::unique_ptr<ParElem> chain;
        for (auto each = arguments.rbegin(); each != arguments.rend(); ++each)
        {
            auto element = std::make_unique<ParElemInt>(*each, direction, false, 1, false);
            if (chain != nullptr)
                element->setNext(std::move(chain));
            chain = std::move(element);
        }
        command->setArgList(std::move(chain));
        core.Run([&] {
            ActingAsProcess acting(commander.pid);
            OSUtil::Send(command, valve->GetPid());
        });
        return commander.Take<TotabSignal>();
    }

    TraceServerFixture server;
    ManualTimers timers;
    TraceTestBlock core{"FractionBoxValveCore"};
    KeepingProcess commander{"Commander"};
    KeepingProcess proxy{"CanSlaveProxy", core.block};
    KeepingProcess collection{"FractionCollectionProcess", core.block};
    ProcessInCore<FractionBoxValve> valve{core};
};

TEST_F(FractionBoxValveTest, TheFractionCollectionLearnsTheBoxsDataSensorAndBed)
{
    ASSERT_NE(nullptr, collection.Take<FractionDataConfigSig>());
    SignalHandle<FractionDelaySensorConfigSig> sensor = collection.Take<FractionDelaySensorConfigSig>();
    ASSERT_NE(nullptr, sensor);
    EXPECT_DOUBLE_EQ(200.0, sensor->sensorToValve);
    EXPECT_EQ(2, sensor->capabilities);
    std::vector<std::string> names;
    for (int unit = 0; unit < 18; ++unit)
    {
        SignalHandle<FractionBedConfigurationSig> configuration = collection.Take<FractionBedConfigurationSig>();
        ASSERT_NE(nullptr, configuration) << unit;
        names.push_back(configuration->name);
    }
    EXPECT_EQ("", names[0]);
    EXPECT_EQ("FractionBoxPort1", names[1]);
    EXPECT_EQ("FractionBoxPort11", names[11]);
    EXPECT_EQ("FractionBoxHome", names[12]);
    EXPECT_EQ("FractionBoxPark", names[17]);
}

TEST_F(FractionBoxValveTest, AFractionOpensThePortOfThePositionAndItsEndTheWaste)
{
    // A delay calibration opens nothing.
    OSUtil::Send(new FractionBeginSig(1.0, 0, 6, nullptr, 0.0), valve->GetPid());
    EXPECT_EQ(0, Reply<FractionBeginSig>());

    // No port yet: the begin is answered at once, the end refused.
    OSUtil::Send(new FractionBeginSig(1.0, 0, 0, nullptr, 0.0), valve->GetPid());
    EXPECT_EQ(0, Reply<FractionBeginSig>());
    OSUtil::Send(new FractionEndSig(1, 0, 0, nullptr, 0.0), valve->GetPid());
    EXPECT_EQ(99, Reply<FractionEndSig>());

    // A position the box does not have comes from a method: refused, the program goes on.
    Position(2, 3);
    EXPECT_EQ(99, Reply<FractionSetPositionSig>());
    Position(1, 12);
    EXPECT_EQ(99, Reply<FractionSetPositionSig>());

    Position(1, 3);
    EXPECT_EQ(0, Reply<FractionSetPositionSig>());
    // With a port, too, a delay calibration opens nothing.
    OSUtil::Send(new FractionBeginSig(1.0, 0, 6, nullptr, 0.0), valve->GetPid());
    EXPECT_EQ(0, Reply<FractionBeginSig>());
    OSUtil::Send(new FractionBeginSig(1.0, 0, 0, nullptr, 0.0), valve->GetPid());
    const Bytes collect3 = {0, 0, 0, 0, 3};
    EXPECT_EQ(collect3, Command());
    Answer(collect3);
    EXPECT_EQ(0, Reply<FractionBeginSig>());

    // An end that keeps the valve open is answered at once and sends nothing.
    OSUtil::Send(new FractionEndSig(0, 0, 0, nullptr, 0.0), valve->GetPid());
    EXPECT_EQ(0, Reply<FractionEndSig>());
    OSUtil::Send(new FractionEndSig(1, 0, 0, nullptr, 0.0), valve->GetPid());
    const Bytes collect12 = {0, 0, 0, 0, 12};
    EXPECT_EQ(collect12, Command());
    Answer(collect12);
    EXPECT_EQ(0, Reply<FractionEndSig>());

    // The waste's answer cleared the port: the next begin has none.
    OSUtil::Send(new FractionBeginSig(1.0, 0, 0, nullptr, 0.0), valve->GetPid());
    EXPECT_EQ(0, Reply<FractionBeginSig>());
    OSUtil::Send(new FractionCollectionHWActivitySig(0, 0.0), valve->GetPid());
    EXPECT_EQ((Bytes{6, 0, 0, 0, 0}), Command());
    EXPECT_EQ(0, Reply<FractionCollectionHWActivitySig>());
}

TEST_F(FractionBoxValveTest, ARequestMeetingAPendingOneIsABrokenQueue)
{
    Position(1, 3);
    EXPECT_EQ(0, Reply<FractionSetPositionSig>());
    OSUtil::Send(new FractionBeginSig(1.0, 0, 0, nullptr, 0.0), valve->GetPid());
    const Bytes collect3 = {0, 0, 0, 0, 3};
    EXPECT_EQ(collect3, Command());

    // The begin waits for the valve's answer; the collector's queue sends nothing meanwhile.
    const struct
    {
        std::function<SigBase*()> make;
        std::function<int32_t()> reply;
        const char* panic;
    } cases[] = {
        {[] { return new FractionBeginSig(1.0, 0, 0, nullptr, 0.0); },
         [this] { return Reply<FractionBeginSig>(); },
         "FractionBoxValve, fraction collector sig pending!"},
        {[] { return new FractionEndSig(1, 0, 0, nullptr, 0.0); },
         [this] { return Reply<FractionEndSig>(); },
         "FractionBoxValve, fraction collector sig pending!"},
        {[] { return new FractionCollectionPurgeSig(1, 0); },
         [this] { return Reply<FractionCollectionPurgeSig>(); },
         "FractionBoxValve::sigHandler(FractionCollectionPurgeSig*): fraction collector sig pending!"},
    };
    for (const auto& each : cases)
    {
        PanicRecorder panics;
        OSUtil::Send(each.make(), valve->GetPid());
        // Should the panic return, the request is refused and the pending one stays.
        EXPECT_EQ(99, each.reply()) << each.panic;
        EXPECT_EQ(std::vector<std::string>{each.panic}, panics.Texts());
    }
    Answer(collect3);
    EXPECT_EQ(0, Reply<FractionBeginSig>());
}

TEST_F(FractionBoxValveTest, AVolumeIsKeptAndSentWithItsPortsConfiguration)
{
    // The bed's first configuration, all volumes 0.
    for (int unit = 0; unit < 18; ++unit)
        ASSERT_NE(nullptr, collection.Take<FractionBedConfigurationSig>()) << unit;
    const struct
    {
        int32_t port;
        int32_t volume;
    } volumes[] = {{3, 250}, {11, 2147483647}, {1, 0}};
    for (const auto& each : volumes)
    {
        SignalHandle<TotabSignal> answer = Command(FractionBoxValve::TOKEN_VOLUME + 2 * (each.port - 1), {each.volume});
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(0, answer->getReplyCode()) << each.port;
        SignalHandle<FractionBedConfigurationSig> port = collection.Take<FractionBedConfigurationSig>();
        ASSERT_NE(nullptr, port) << each.port;
        EXPECT_EQ("FractionBoxPort" + std::to_string(each.port), port->name);
        EXPECT_EQ(each.port, port->grid.grid_idx);
        EXPECT_DOUBLE_EQ(each.volume, port->grid.volume) << each.port;
    }
    SignalHandle<TotabSignal> query = Command(FractionBoxValve::TOKEN_VOLUMES_QUERY, std::vector<int32_t>(11, -1), ParElem::DIR_OUT);
    ASSERT_NE(nullptr, query);
    std::vector<int32_t> all;
    for (uint32_t index = 0; index < 11; ++index)
        all.push_back(query->getInt(index, 0));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 250, 0, 0, 0, 0, 0, 0, 0, 2147483647}), all);
    // A token past the volumes is not the valve's.
    SignalHandle<TotabSignal> unknown = Command(FractionBoxValve::TOKEN_VOLUME + 22, {1});
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(503, unknown->getReplyCode());
}
}  // namespace

namespace
{
TEST_F(FractionBoxValveTest, PurgeFlushAndServiceModeAreTracedBehindTheValvesName)
{
    core.Run([] { TraceServer::ExecuteCommand("set FractionBoxValve stream level 1"); });
    const auto event = [this](int32_t number) {
        return [this, number] { OSUtil::Send(new EventSignal('x', number, 0, 0, false), valve->GetPid()); };
    };
    const auto purgeAnswer = [this](uint8_t port) { return [this, port] { Answer({1, 0, 0, 0, port}); }; };
    const struct
    {
        std::function<void()> step;
        const char* line;
    } cases[] = {
        {event(FractionBoxValve::EVENT_PURGE_ON), "FractionBoxValve, purge ports 1..11 for 10s"},
        {purgeAnswer(1), "FractionBoxValve, purging port 1"},
        // The waste, port 12, ends the purge.
        {purgeAnswer(12), "FractionBoxValve, purge done, waste is open"},
        {event(FractionBoxValve::EVENT_PURGE_OFF), "FractionBoxValve, purge off"},
        {event(FractionBoxValve::EVENT_FLUSH_ON), "FractionBoxValve, flushing 3s"},
        {event(FractionBoxValve::EVENT_FLUSH_OFF), "FractionBoxValve, flush off"},
        {event(FractionBoxValve::EVENT_SERVICE_ON), "FractionBoxValve, service mode on"},
        {event(FractionBoxValve::EVENT_SERVICE_OFF), "FractionBoxValve, service mode off"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.line);
        each.step();
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = core.Lines();
            return std::find(lines.begin(), lines.end(), each.line) != lines.end();
        })) << ::testing::PrintToString(core.Lines());
    }
    core.Run([] { TraceServer::ExecuteCommand("clear FractionBoxValve all"); });
}
}  // namespace
