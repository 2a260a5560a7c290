#include "FennoSetpoint.h"

#include "ControllerBlock.h"
#include "EventSignal.h"
#include "FennoDefinitions.h"
#include "FennoSetpointSig.h"
#include "FixedPoint.h"
#include "ManualTimers.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteTemperatureSig.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;
const char* const RECEIVERS[] = {"FennoTemp", "FennoPeltierLeft", "FennoPeltierRight", "FennoPower", "FennoFan",
                                 "FennoColumn"};

// The setpoint process in a block with an event controller, its receivers and the remote-client
// administration played by one stand-in, through INIT phase 3 (the controller runs from there).
class FennoSetpointTest : public ::testing::TestWithParam<bool>
{
protected:
    FennoSetpointTest()
        : block("FennoSetpointTest", [this](InitSignal& init) {
              FennoDefinitions::setModel(GetParam());
              for (const char* name : RECEIVERS)
                  init.setPid(name, receivers.pid);
              init.setPid("RemoteClientAdminProcess", remoteAdmin.pid);
              setpoint = std::make_unique<FennoSetpoint>();
              setpoint->Start();
          })
    {
        block.runPhases(3);
        (void)block.takeTriggers();
    }
    ~FennoSetpointTest() override
    {
        block.run([this] {
            setpoint.reset();
            FennoDefinitions::clearModel();
        });
    }

    // A query of the process (one fixed-point answer), answered to the stand-in; NaN without an answer.
    double Ask(int32_t token)
    {
        auto* command = new TotabSignal(token);
        command->setArgList(std::make_unique<ParElemFixed>(FixedPoint(0), ParElem::DIR_OUT, false, 1, false, 2));
        OSUtil::SendAs(command, setpoint->GetPid(), commands.pid);
        SignalHandle<TotabSignal> answer = commands.Take<TotabSignal>();
        return answer == nullptr ? std::nan("") : answer->getFixedPoint(0, 0).toDouble();
    }
    void Send(SigBase* signal)
    {
        OSUtil::Send(signal, setpoint->GetPid());
        (void)Ask(17000);
    }
    void Answer(int32_t hundredths)
    {
        auto* answer = new RemoteTemperatureSig();
        answer->state = 1;
        answer->temperature = hundredths;
        Send(answer);
    }
    // The last setpoints announced to the receivers, once they have taken what the process sent them.
    SignalHandle<FennoSetpointSig> Announced()
    {
        receivers.Sync();
        SignalHandle<FennoSetpointSig> last;
        for (SignalHandle<FennoSetpointSig> each = receivers.TakeNow<FennoSetpointSig>(); each != nullptr;
             each = receivers.TakeNow<FennoSetpointSig>())
            last = std::move(each);
        return last;
    }

    PanicRecorder panics;
    ManualTimers timers;
    KeepingProcess receivers{"FennoSetpointReceivers"};
    KeepingProcess remoteAdmin{"FennoSetpointRemoteAdmin"};
    KeepingProcess commands{"FennoSetpointCommands"};
    std::unique_ptr<FennoSetpoint> setpoint;
    ControllerBlock block;
};

TEST_P(FennoSetpointTest, TheRemoteTemperatureIsLimitedToTheModelAndMovesTheZonesThatFollowIt)
{
    const bool modelA = GetParam();
    Send(new RemoteClientOpenSig("RemoteTemp", "P5160K:DEAAB00001", 0, 7, 0));
    EXPECT_DOUBLE_EQ(-274.00, Ask(21212));
    // 123.45 °C, limited to the model's highest setpoint; first answer: the remote temperature is there.
    Answer(12345);
    EXPECT_DOUBLE_EQ(modelA ? 85.0 : 110.0, Ask(21212));
    EXPECT_EQ((Numbers{588, 539, 541}), block.takeTriggers());
    EXPECT_DOUBLE_EQ(25.0, Ask(21200));
    // The left zone on the remote temperature; the right one follows it while the zones are not separated.
    Send(new EventSignal('x', 137, 1, 0, false));
    EXPECT_DOUBLE_EQ(modelA ? 85.0 : 110.0, Ask(21200));
    EXPECT_DOUBLE_EQ(modelA ? 85.0 : 110.0, Ask(21201));
    SignalHandle<FennoSetpointSig> announced = Announced();
    ASSERT_NE(nullptr, announced);
    EXPECT_TRUE(announced->leftRemote);
    EXPECT_TRUE(announced->rightRemote);
    EXPECT_EQ(modelA ? 85.0 : 110.0, announced->right);
    Answer(4000);
    EXPECT_DOUBLE_EQ(40.0, Ask(21200));
    EXPECT_EQ((Numbers{539}), block.takeTriggers());
    // Separated, the right zone keeps its own setpoint.
    Send(new EventSignal('x', 129, 0, 0, false));
    EXPECT_DOUBLE_EQ(25.0, Ask(21201));
    // The service closes: no remote temperature, the left zone has no valid setpoint.
    Send(new RemoteClientClosedSig("RemoteTemp", 7));
    EXPECT_EQ((Numbers{589, 540, 541}), block.takeTriggers());
    EXPECT_DOUBLE_EQ(-274.00, Ask(21212));
    EXPECT_DOUBLE_EQ(-274.0, Ask(21200));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_P(FennoSetpointTest, ASecondOpenOfTheServiceIsReported)
{
    Send(new RemoteClientOpenSig("RemoteTemp", "P5160K:DEAAB00001", 0, 7, 0));
    Send(new RemoteClientOpenSig("RemoteTemp", "P5160K:DEAAB00001", 0, 8, 0));
    EXPECT_EQ(std::vector<std::string>{"FennoSetpoint, remote temp service already open!"}, panics.Texts());
}

TEST_P(FennoSetpointTest, TheRemoteTemperatureIsPolledEveryFiveSecondsWhileTheServiceIsOpen)
{
    block.runPhases(6, 4);
    const std::vector<ManualTimers::Timer> set = timers.Timers();
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(FennoSetpoint::POLL_MS, set[0].timeMs);
    EXPECT_EQ(-1, set[0].repetition);
    Send(new TimeOverSignal(0, nullptr, FennoSetpoint::POLL_MS, 0));
    EXPECT_EQ(0u, remoteAdmin.Count<RemoteTemperatureSig>());
    Send(new RemoteClientOpenSig("RemoteTemp", "P5160K:DEAAB00001", 0, 7, 0));
    Send(new TimeOverSignal(0, nullptr, FennoSetpoint::POLL_MS, 0));
    SignalHandle<RemoteTemperatureSig> request = remoteAdmin.Take<RemoteTemperatureSig>();
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(7, request->rsid);
    EXPECT_EQ(0, request->state);
    EXPECT_TRUE(panics.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(BothModels, FennoSetpointTest, ::testing::Values(true, false));
}  // namespace
