/*
 * Builds the processes and sensors of the splitter host and ties them into the start-up phases.
 * The constructor starts the valve process, then a tag handler that is given the valve's name and
 * a built-in tag, then a leak sensor process with one sensor fed from two converter channels. The
 * init handler later registers events, simulator and timers phase by phase, and in phase 6 sends
 * the sequencer program to the parser. Incoming signals are offered to the timers first and reach
 * the system handler only when the timers do not take them.
 */
#include "ActiveSplitterMain.h"

#include "ActiveSplitterEvents.h"
#include "ActiveSplitterSequencerProgram.h"
#include "ActiveSplitterSimulator.h"
#include "ActiveSplitterValve.h"
#include "BoardTemperature.h"
#include "CanSlaveSimulator.h"
#include "DeInitSignal.h"
#include "DiagADC.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LeakSensorA1.h"
#include "LeakSensorProcess.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "OwnedProcess.h"
#include "TimeTableSignals.h"
#include "ValveTagHandler.h"

#include <set>

namespace
{
constexpr uint8_t BOARD_CHANNEL = 2;
constexpr uint8_t CURRENT_CHANNEL = 3;
constexpr double AMBIENT_BELOW_BOARD = 8.0;
constexpr int32_t TIME_TABLE_LINES = 20;

// The valve tag a splitter valve comes with: key, type, size, value; numbers most significant byte
// first. Switch counts 100, 50, 0; part number "4710-2041"; 345 bar, 7 ports, 6 positions 60 degrees
// apart from -30 degrees, 3000 switches.
const uint8_t DEFAULT_TAG[] = {
    'S', 'C', 5, 12, 0, 0, 0, 100, 0, 0, 0, 50, 0, 0, 0, 0,
    'M', 'C', 0, 1, 0x11,
    'S', 'N', 8, 10, 'D', 'E', '0', '0', '0', '0', '0', '0', '0', '1',
    'P', 'N', 8, 9, '4', '7', '1', '0', '-', '2', '0', '4', '1',
    'V', 'I', 3, 12, 0x01, 0x59, 0x00, 0x07, 0x00, 0x06, 0x02, 0x58, 0xFE, 0xD4, 0x0B, 0xB8,
};
static_assert(sizeof DEFAULT_TAG == 64);

// The voltage of a diagnostic converter channel: 16 bits over 5 V.
double channelVolts(uint8_t channel) { return DiagADC::GetChannel(channel) * 5.0 / 65536.0; }
}  // namespace

// The timers' callback looks up leakSensor only when it runs. The pointer is not yet set while the
// timers are constructed and is filled near the end of the body, so the callback must not run
// before that; the timers are registered only in init phase 2.
ActiveSplitterMain::ActiveSplitterMain()
    : AppProcess("ActiveSplitterMain", PRIORITY, STACK_SIZE, 1),
      timers(READY_GROUP, READY_POLL_COOKIE, "ActiveSplitterMain: ready answer without data",
             [this] { leakSensor->markChanged(); }, RAW_DATA_COOKIE)
{
    valve = std::make_unique<ActiveSplitterValve>();
    valve->Start();
    tagHandler = std::make_unique<ValveTagHandler>("ActiveSplitterValve", 0);
    tagHandler->setAntennaParameters(0, 1, 50, 0, DEFAULT_TAG, sizeof DEFAULT_TAG);
    tagHandler->setEventControllerParameters(24005, 24006, 24007, 24007, 13);
    tagHandler->Start();
    diagAdc = std::make_unique<DiagADC>(std::set<uint8_t>{BOARD_CHANNEL, CURRENT_CHANNEL}, false);
    leakSensors = std::make_unique<LeakSensorProcess>();
    leakSensors->Start();
    leakSensor = new LeakSensorA1(&ActiveSplitterMain::leakTemperature, &ActiveSplitterMain::leakVoltage, false);
    leakSensors->registerSensor(leakSensor);
}

ActiveSplitterMain::~ActiveSplitterMain()
{
    // The tag handler goes before the valve it was set up for. The converter goes last, because
    // the leak sensor's two callbacks read converter channels for as long as the sensor's process
    // runs.
    killAndDelete(tagHandler);
    killAndDelete(valve);
    killAndDelete(leakSensors);
    diagAdc.reset();
}

double ActiveSplitterMain::boardTemperature() { return LeakSensorA1::voltageToValue(channelVolts(BOARD_CHANNEL)); }

// The surrounding temperature is estimated from the board, not measured: a board at 33 degrees
// gives 25.
double ActiveSplitterMain::leakTemperature() { return boardTemperature() - AMBIENT_BELOW_BOARD; }

// A reading of 4000 is about 0.305 V at the converter, so the sensor gets about 0.0305 V.
double ActiveSplitterMain::leakVoltage() { return channelVolts(CURRENT_CHANNEL) / 10.0; }

void ActiveSplitterMain::sigHandler(SigBase* signal)
{
    if (!timers.take(signal))
        handleSystemSignal(signal);
}

void ActiveSplitterMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        BoardTemperature::registerSource(&ActiveSplitterMain::boardTemperature);
        defineActiveSplitterEvents(signal->getPid("EventController"));
        timers.setTimerProcess(signal->getPid("RawDataTimerProcess"));
        // The hosted core's non-volatile memory holds its time table beside its other blocks only with
        // fewer lines than a module core's.
        OSUtil::Send(new DefineMaxTTEntriesSig(TIME_TABLE_LINES), signal->getPid("TimeTable"));
        break;
    case 2:
        // The simulator that answers the ready poll is registered before the timers are.
        CanSlaveSimulator::Register(new ActiveSplitterSimulator);
        (void)DiagADC::registerCommands();
        timers.registerWith(signal->getPid("CanSlaveProxy"), GetPid());
        break;
    case 6:
        InstructionSignal::sendUnanswered(signal->getPid("Parser"), activeSplitterSequencerProgram());
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void ActiveSplitterMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1)
        timers.stop();
    AppProcess::DefaultDeInitHandler(signal);
}
