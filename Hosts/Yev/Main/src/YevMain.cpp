/*
 * Builds, starts and ends the processes of this host and connects them during initialization. The
 * constructor creates the processes, and the phases of DefaultInitHandler() then register the
 * temperature source, simulator, events and ready poll before the start trigger goes out in phase
 * 6. Incoming signals are offered to readyPoll first, and what it does not take goes to the system
 * handler. The destructor stops the processes before it releases the ADC that feeds the leak
 * sensor.
 */
#include "YevMain.h"

#include "BoardTemperature.h"
#include "CanSlaveSimulator.h"
#include "DQNProcess.h"
#include "DeInitSignal.h"
#include "DiagADC.h"
#include "EventController.h"
#include "HostedSlaveRunProgram.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LeakSensorA1.h"
#include "LeakSensorProcess.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "OwnedProcess.h"
#include "Rational.h"
#include "RemoteAnalogOut.h"
#include "RemoteAnalogOutClient.h"
#include "RemotePeakDetectorProcess.h"
#include "TimeTableSignals.h"
#include "YevAnalogIn.h"
#include "YevEvents.h"
#include "YevFan.h"
#include "YevSimulator.h"

#include <set>

namespace
{
constexpr uint8_t BOARD_CHANNEL = 2;
constexpr uint8_t LEAK_CURRENT_CHANNEL = 3;
constexpr double AMBIENT_BELOW_BOARD = 8.0;
// A full scale of 65536 counts is 5 V, so a reading of 35390 is about 2.7 V.
constexpr double VOLTS_PER_COUNT = 5.0 / 65536.0;
constexpr int32_t TRIGGER_STARTED = 4;
constexpr uint16_t TAG_ADDRESS = 0;
constexpr int32_t PEAK_SIGNAL_ID = 1;
// The time table's lines, as many as the slave's non-volatile memory holds beside the parameters.
constexpr int32_t TIME_TABLE_LINES = 20;
const Rational TIME_BASE(1, 100);

double boardTemperature()
{
    return LeakSensorA1::voltageToValue(DiagADC::GetChannel(BOARD_CHANNEL) * VOLTS_PER_COUNT);
}
}  // namespace

// The callback reads leakSensor when it runs and not here, so the poll can be built before the
// body creates the sensor. The poll is registered only in init phase 2.
YevMain::YevMain()
    : AppProcess("YevMain", PRIORITY, STACK_SIZE, 1),
      readyPoll(GROUP_READY, READY_POLL_COOKIE, "YevMain, empty ready answer", [this] { leakSensor->markChanged(); })
{
    analogOutClient = std::make_unique<RemoteAnalogOutClient>();
    // Started at once.
    remoteInterface = DQNProcess::StartForSimulator(TAG_ADDRESS, GROUP_LINES);
    analogIn = std::make_unique<YevAnalogIn>();
    analogOut = std::make_unique<RemoteAnalogOut>(TIME_BASE);
    diagAdc = std::make_unique<DiagADC>(std::set<uint8_t>{BOARD_CHANNEL, LEAK_CURRENT_CHANNEL}, true);
    peakDetector = std::make_unique<RemotePeakDetectorProcess>(std::vector<int32_t>{PEAK_SIGNAL_ID}, PEAK_SIGNAL_ID,
                                                               TIME_BASE);
    leakSensors = std::make_unique<LeakSensorProcess>();
    leakSensors->Start();
    // The leak value is the channel's voltage divided by 10: 4000 counts are about 0.305 V and
    // give 0.0305. Both callbacks read through DiagADC, so diagAdc is created before this sensor.
    leakSensor = new LeakSensorA1([] { return boardTemperature() - AMBIENT_BELOW_BOARD; },
                                  [] { return DiagADC::GetChannel(LEAK_CURRENT_CHANNEL) * VOLTS_PER_COUNT / 10.0; },
                                  false);
    leakSensors->registerSensor(leakSensor);
    analogOutClient->Start();
    analogIn->Start();
    analogOut->Start();
    peakDetector->Start();
    // It starts itself.
    fan = std::make_unique<YevFan>();
}

YevMain::~YevMain()
{
    // From the fan to the analog out client this reverses the start order. The leak sensors must
    // end before diagAdc is released, because their callbacks read its channels.
    killAndDelete(fan);
    killAndDelete(peakDetector);
    killAndDelete(analogOut);
    killAndDelete(analogIn);
    killAndDelete(analogOutClient);
    killAndDelete(remoteInterface);
    killAndDelete(leakSensors);
    diagAdc.reset();
}

void YevMain::sigHandler(SigBase* signal)
{
    if (!readyPoll.take(signal))
        handleSystemSignal(signal);
}

void YevMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        BoardTemperature::registerSource(&boardTemperature);
        break;
    case 2:
        initPhase2(*signal);
        break;
    case 6:
        InstructionSignal::sendUnanswered(signal->getPid("Parser"), hostedSlaveRunProgram());
        EventController::sendTrigger(TRIGGER_STARTED);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void YevMain::initPhase2(InitSignal& signal)
{
    CanSlaveSimulator::Register(new YevSimulator);
    YevEvents::registerAll(signal.getPid("EventController"));
    (void)DiagADC::registerCommands();
    // Registering under this process's own id brings the answers to sigHandler(), where
    // readyPoll.take() picks them out.
    readyPoll.registerWith(signal.getPid("CanSlaveProxy"), GetPid());
    OSUtil::Send(new DefineMaxTTEntriesSig(TIME_TABLE_LINES), signal.getPid("TimeTable"));
}

void YevMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    // Polling ends in the first phase, before the base class handles the signal.
    if (signal->getPhase() == 1)
        readyPoll.stop();
    AppProcess::DefaultDeInitHandler(signal);
}
