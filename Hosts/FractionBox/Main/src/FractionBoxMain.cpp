#include "FractionBoxMain.h"

#include "BoardTemperature.h"
#include "CanSlaveAppSig.h"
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
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RegisterNotReadyBitSig.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TimeTableSignals.h"
#include "TraceForced.h"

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
constexpr uint8_t READY_POLL = 0;
constexpr int32_t FRACTION_COLLECTION_NOT_READY = 10;

double boardTemperature()
{
    return LeakSensorA1::voltageToValue(DiagADC::GetChannel(BOARD_CHANNEL) * 5.0 / 65536.0);
}

void kill(AppProcess* process)
{
    if (process != nullptr)
        (void)OSUtil::KillProcess(process->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
}
}  // namespace

FractionBoxMain::FractionBoxMain() : AppProcess("FractionBoxMain", PRIORITY, STACK_SIZE, 1)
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
    kill(delaySensor.get());
    delaySensor.reset();
    kill(fractionCollection.get());
    fractionCollection.reset();
    kill(valve.get());
    valve.reset();
    kill(leakSensors.get());
    leakSensors.reset();
    diagAdc.reset();
}

void FractionBoxMain::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        if (readyPoll == nullptr)
            readyPoll = OSUtil::SetTimer(READY_POLL_MS, 0, -1, nullptr);
    }
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        if (readyPoll != nullptr)
            OSUtil::Send(new CanSlaveAppDataSig(GROUP_READY, READY_POLL, nullptr, 0), canSlaveProxyPid);
    }
    else if (auto* answer = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(answer);
        readyAnswer(*answer);
    }
    else
        handleSystemSignal(signal);
}

void FractionBoxMain::readyAnswer(const CanSlaveAppDataSig& answer)
{
    uint8_t bytes[2] = {};
    // The answer comes over the bus: a wrong length is reported and the answer dropped.
    if (answer.copyData(bytes, sizeof bytes) != 1)
    {
        TRACE_FORCE_STREAM("FractionBox, invalid leak sensor data!");
        return;
    }
    if (bytes[0] == 0 || readyPoll == nullptr)
        return;
    stopReadyPoll();
    leakSensor->markChanged();
}

void FractionBoxMain::stopReadyPoll()
{
    if (readyPoll == nullptr)
        return;
    OSUtil::KillTimer(readyPoll);
    readyPoll = nullptr;
}

void FractionBoxMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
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
    OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP_READY), canSlaveProxyPid);
    OSUtil::Send(new DefineMaxTTEntriesSig(TIME_TABLE_LINES), signal.getPid("TimeTable"));
}

void FractionBoxMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1)
        stopReadyPoll();
    AppProcess::DefaultDeInitHandler(signal);
}
