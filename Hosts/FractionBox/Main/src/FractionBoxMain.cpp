#include "FractionBoxMain.h"

#include "BoardTemperature.h"
#include "CanSlaveSimulator.h"
#include "Cosy.h"
#include "DeInitSignal.h"
#include "DelaySensor.h"
#include "DiagADC.h"
#include "EventController.h"
#include "FanHandler.h"
#include "FractionBoxEvents.h"
#include "FractionBoxSequencerProgram.h"
#include "FractionBoxSimulator.h"
#include "FractionBoxValve.h"
#include "FractionCollectionProcess.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LeakSensorA1.h"
#include "LeakSensorProcess.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "OwnedProcess.h"
#include "RegisterNotReadyBitSig.h"
#include "TimeTableSignals.h"

#include <set>

namespace
{
constexpr uint8_t BOARD_CHANNEL = 2;
constexpr uint8_t LEAK_CURRENT_CHANNEL = 3;
constexpr double AMBIENT_BELOW_BOARD = 8.0;
constexpr uint32_t DELAY_SENSOR_SAMPLES = 10;
constexpr uint8_t DELAY_SENSOR_PRIORITY = 8;
constexpr int32_t TIME_TABLE_LINES = 20;
constexpr int32_t TRIGGER_STARTED = 4;
constexpr int32_t FRACTION_COLLECTION_NOT_READY = 10;
// The ready answer carries exactly the leak sensor's byte.
constexpr uint8_t READY_ANSWER_BYTES = 1;

double boardTemperature()
{
    return LeakSensorA1::voltageToValue(DiagADC::GetChannel(BOARD_CHANNEL) * 5.0 / 65536.0);
}
}  // namespace

FractionBoxMain::FractionBoxMain()
    : AppProcess("FractionBoxMain", PRIORITY, STACK_SIZE, 1),
      readyPoll(GROUP_READY, READY_POLL_COOKIE, "FractionBox, invalid leak sensor data!",
                [this] { leakSensor->markChanged(); }, READY_ANSWER_BYTES)
{
    diagAdc = std::make_unique<DiagADC>(std::set<uint8_t>{2, 3, 4, 5}, false);
    leakSensors = std::make_unique<LeakSensorProcess>();
    leakSensors->Start();
    leakSensor = new LeakSensorA1([] { return boardTemperature() - AMBIENT_BELOW_BOARD; },
                                  [] { return DiagADC::GetChannel(LEAK_CURRENT_CHANNEL) * 5.0 / 65535.0 / 10.0; }, false);
    leakSensors->registerSensor(leakSensor);
    valve = std::make_unique<FractionBoxValve>();
    valve->Start();
    fractionCollection = std::make_unique<FractionCollectionProcess>();
    fractionCollection->Start();
    delaySensor = std::make_unique<DelaySensor>(DELAY_SENSOR_GROUP, DELAY_SENSOR_SAMPLES, DELAY_SENSOR_PRIORITY);
    delaySensor->configure(0, 1, Rational(1, 50), true);
    delaySensor->Start();
}

FractionBoxMain::~FractionBoxMain()
{
    killAndDelete(delaySensor);
    killAndDelete(fractionCollection);
    killAndDelete(valve);
    killAndDelete(leakSensors);
    diagAdc.reset();
}

void FractionBoxMain::sigHandler(SigBase* signal)
{
    if (!readyPoll.take(signal))
        handleSystemSignal(signal);
}

void FractionBoxMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        BoardTemperature::registerSource(&boardTemperature);
        break;
    case 2:
        initPhase2(*signal);
        break;
    case 3:
        FanHandler::addCanSlaveFan(0, true);
        break;
    case 5:
        InstructionSignal::sendUnanswered(signal->getPid("Parser"), fractionBoxSequencerProgram());
        break;
    case 6:
        EventController::sendTrigger(TRIGGER_STARTED);
        Cosy::setListSelector("-6", "-9");
        Cosy::setListSelector("-7", "-10");
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void FractionBoxMain::initPhase2(InitSignal& signal)
{
    (void)DiagADC::registerCommands();
    defineFractionBoxEvents(signal.getPid("EventController"));
    OSUtil::Send(new RegisterNotReadyBitSig(FRACTION_COLLECTION_NOT_READY), signal.getPid("FractionCollectionProcess"));
    CanSlaveSimulator::Register(new FractionBoxSimulator);
    readyPoll.registerWith(signal.getPid("CanSlaveProxy"), GetPid());
    OSUtil::Send(new DefineMaxTTEntriesSig(TIME_TABLE_LINES), signal.getPid("TimeTable"));
}

void FractionBoxMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1)
        readyPoll.stop();
    AppProcess::DefaultDeInitHandler(signal);
}
