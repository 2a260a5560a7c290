/*
 * Builds and wires the valve's firmware objects in the constructor, then connects them to the rest
 * of the block as the INIT phases arrive. Signals go first to the timers helper and otherwise to
 * the base process. The leak sensor and the board temperature source both read the diagnostic
 * converter through the same two channel functions.
 */
#include "UniversalValveMain.h"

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
#include "Parkade.h"
#include "Rational.h"
#include "RawDataAnnounceUnitSource.h"
#include "RotaryValve.h"
#include "TimeTableSignals.h"
#include "UniversalValveEvents.h"
#include "UniversalValveSequencerProgram.h"
#include "UniversalValveSimulator.h"
#include "ValveTagHandler.h"

namespace
{
// The two channels read here must also be in the set given to DiagADC in the constructor.
constexpr uint8_t BOARD_CHANNEL = 2;
constexpr uint8_t CURRENT_CHANNEL = 3;
constexpr uint16_t DUMMY_SOURCE = 9999;
constexpr uint16_t DUMMY_DATA_TYPE = 6;
constexpr int32_t TIME_TABLE_LINES = 20;

// The voltage of a diagnostic converter channel: 16 bits over 5 V.
double channelVolts(uint8_t channel) { return DiagADC::GetChannel(channel) * 5.0 / 65536.0; }

// Needs no object, so it can serve both as the registered board temperature source and inside the
// leak sensor's reading. A reading of 35390 is about 2.70 V before the conversion.
double boardTemperature() { return LeakSensorA1::voltageToValue(channelVolts(BOARD_CHANNEL)); }
}  // namespace

// The callback reads leakSensor when it is called, not when it is made, so the pointer may still
// be null here. It is set further down, before this process is started.
UniversalValveMain::UniversalValveMain()
    : AppProcess("UniversalValveMain", PRIORITY, STACK_SIZE, 1),
      timers(READY_GROUP, READY_POLL_COOKIE, "UniversalValveMain: ready answer without data",
             [this] { leakSensor->markChanged(); }, RAW_DATA_COOKIE)
{
    valve = std::make_unique<RotaryValve>(0, 24000, 24001, 24002, 130, 0, Rational(1, 10), -1);
    tagHandler = std::make_unique<ValveTagHandler>("RotaryValve", 0);
    parkade = std::make_unique<Parkade>();
    // Made before the leak-sensor process starts, because the sensor's functions read its
    // channels.
    diagAdc = std::make_unique<DiagADC>(std::set<uint8_t>{BOARD_CHANNEL, CURRENT_CHANNEL}, false);
    valve->Start();
    tagHandler->Start();
    leakSensors = std::make_unique<LeakSensorProcess>();
    leakSensors->Start();
    // The first value is the board temperature less 8, the second a tenth of the channel voltage:
    // a reading of 4000 is about 0.305 V and gives 0.0305.
    leakSensor = new LeakSensorA1([] { return boardTemperature() - 8.0; },
                                  [] { return channelVolts(CURRENT_CHANNEL) / 10.0; }, false);
    leakSensors->registerSensor(leakSensor);
    parkade->Start();

    valve->setEventControlParamsC(11, 24003, 24003);
    valve->setEventControlParamsA(8, 12, 24004, 24004);
    valve->setEventControlParamsB(12, 13, 0);
    valve->setEventControlIds(24022, 24023, 24020, 24021);
    valve->setPositionClusterClientParams(10, 14, 24011, 24011);
    // The valve's cluster server ids: those of its pressure-limit cluster.
    valve->setPressureLimitClusterParams(11, 15, 24010, 24010);
    const std::vector<uint8_t>& image = ValveTagHandler::defaultTagImage();
    // The image length is passed in one byte, so the image may have at most 255 bytes; 256 would
    // arrive as 0.
    tagHandler->setAntennaParameters(0, 1, 50, 0, image.data(), static_cast<uint8_t>(image.size()));
    tagHandler->setEventControllerParameters(24005, 24006, 24007, 24007, 13);
}

UniversalValveMain::~UniversalValveMain()
{
    // Processes are ended before their objects go. The converter is released last, after the leak
    // sensor that reads it.
    killAndDelete(tagHandler);
    killAndDelete(valve);
    killAndDelete(leakSensors);
    killAndDelete(parkade);
    diagAdc.reset();
}

void UniversalValveMain::sigHandler(SigBase* signal)
{
    // What the timers helper does not take as its own goes to the base process.
    if (!timers.take(signal))
        handleSystemSignal(signal);
}

void UniversalValveMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        BoardTemperature::registerSource(&boardTemperature);
        defineUniversalValveEvents(signal->getPid("EventController"));
        timers.setTimerProcess(signal->getPid("RawDataTimerProcess"));
        // The hosted core's non-volatile memory holds its time table beside its other blocks only with
        // fewer lines than a module core's.
        OSUtil::Send(new DefineMaxTTEntriesSig(TIME_TABLE_LINES), signal->getPid("TimeTable"));
        break;
    case 2:
        // The simulator is registered before this process signs on at the CAN-slave proxy below.
        CanSlaveSimulator::Register(new UniversalValveSimulator);
        (void)DiagADC::registerCommands();
        RawDataAnnounceUnitSource(signal->getPid("RawDataManagerProcess"), "Dummy", "dummy", DUMMY_SOURCE,
                                  Rational(1, 1), Rational(1, 1), Rational(1, 10), DUMMY_DATA_TYPE);
        timers.registerWith(signal->getPid("CanSlaveProxy"), GetPid());
        break;
    case 6:
        InstructionSignal::sendUnanswered(signal->getPid("Parser"), universalValveSequencerProgram());
        break;
    default:
        break;
    }
    // Runs for every phase, also those without a case above, and after this class's own work.
    AppProcess::DefaultInitHandler(signal);
}

void UniversalValveMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The timers are stopped in the first phase, before the base handles it.
    if (signal->getPhase() == 1)
        timers.stop();
    AppProcess::DefaultDeInitHandler(signal);
}
