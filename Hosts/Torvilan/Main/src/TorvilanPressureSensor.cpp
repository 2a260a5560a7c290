#include "TorvilanPressureSensor.h"

#include "DeInitSignal.h"
#include "DiagADC.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RawDataEndSignal.h"
#include "RawDataSignalService.h"
#include "RawDataStartStopSignal.h"
#include "RawDataTimeStamp.h"
#include "ServiceSlot.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr const char* NAME = "TorvilanPressureSensor";
constexpr uint16_t SOURCE = 0;
constexpr uint8_t DETECTION_TICKS = 3;
constexpr double ABSENT_BELOW = -2.5;

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"ACT:PRES? <out:Fixed_0_100_1>", TorvilanPressureSensor::TOKEN_PRESSURE, NAME, nullptr, 0x1},
    {"SENS:~RANG <inout:Int_1_4000>", TorvilanPressureSensor::TOKEN_RANGE, NAME, nullptr, 0x400},
    {"SENS:~RANG? <out:Int_1_4000>", TorvilanPressureSensor::TOKEN_RANGE_QUERY, NAME, nullptr, 0x400},
};
}  // namespace

TorvilanPressureSensor::TorvilanPressureSensor() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

TorvilanPressureSensor::~TorvilanPressureSensor() = default;

double TorvilanPressureSensor::pressureOf(uint16_t raw, uint16_t sensorRange)
{
    return (raw * 5.0 / 65536.0 - 0.2) / 3.8 * sensorRange;
}

int32_t TorvilanPressureSensor::pointOf(double value)
{
    return static_cast<int32_t>(std::floor(value * 1000.0 + 0.5));
}

void TorvilanPressureSensor::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        tick();
    }
    else if (auto* boundary = signalCast<RawDataStartStopSignal>(signal))
    {
        SignalHandle<RawDataStartStopSignal> held(boundary);
        if (!present)
            endRun(*boundary);
    }
    else
        handleSystemSignal(signal);
}

void TorvilanPressureSensor::tick()
{
    pressure = pressureOf(DiagADC::GetChannel(CHANNEL), range);
    if (detectionTicks < DETECTION_TICKS)
    {
        if (pressure > ABSENT_BELOW)
        {
            present = true;
            detectionTicks = DETECTION_TICKS - 1;
            EventController::sendTrigger(TRIGGER_PRESENT);
        }
        if (++detectionTicks == DETECTION_TICKS)
            EventController::sendTrigger(TRIGGER_DETECTED);
    }
    if (pressure < 0.0)
        pressure = 0.0;
    RawDataSignalService* service = ServiceSlot<RawDataSignalService>::Get();
    if (!present || service == nullptr)
        return;
    std::vector<RawDataItem*> points{service->makeScaledInt32Point(SOURCE, pointOf(pressure), Rational(1))};
    service->sendPoints(points, rawDataManagerPid, rawDataTimerPid);
}

// Without a sensor the source has nothing to give: its run ends as it begins.
void TorvilanPressureSensor::endRun(RawDataStartStopSignal& boundary)
{
    const std::unique_ptr<RawDataTimeStamp> stamp = boundary.TakeTimeStamp();
    auto* end = new RawDataEndSignal(false, SOURCE, stamp != nullptr ? static_cast<int32_t>(stamp->GetRunId()) : 0);
    end->SetForwardPid(rawDataManagerPid);
    OSUtil::Send(end, rawDataTimerPid);
}

void TorvilanPressureSensor::handleCommand(TotabSignal& command)
{
    bool accepted = true;
    switch (command.getToken())
    {
    case TOKEN_PRESSURE:
        if (present)
        {
            const int32_t tenths = static_cast<int32_t>(std::floor(pressure * 10.0 + 0.5));
            (void)command.setFixedPoint(FixedPoint(tenths / 10, tenths % 10, 1), 0, 0);
        }
        else
        {
            command.setReplyCode(REPLY_NO_SENSOR);
            accepted = false;
        }
        break;
    case TOKEN_RANGE:
        range = static_cast<uint16_t>(command.getInt(0, 0));
        break;
    case TOKEN_RANGE_QUERY:
        (void)command.setInt(range, 0, 0);
        break;
    default:
        accepted = false;
        break;
    }
    command.setAck(accepted ? 1 : 0);
    command.ReturnToSender();
}

void TorvilanPressureSensor::DefaultInitHandler(InitSignal* signal)
{
    RawDataSignalService* service = ServiceSlot<RawDataSignalService>::Get();
    switch (signal->getPhase())
    {
    case 2:
        rawDataTimerPid = signal->getPid("RawDataTimerProcess");
        rawDataManagerPid = signal->getPid("RawDataManagerProcess");
        if (service != nullptr)
        {
            RawDataSignalService::Source source;
            source.number = SOURCE;
            source.name = "Pressure Sensor";
            source.unit = "bar";
            source.countsPerUnit = Rational(1000);
            source.timeBase = Rational(1, 10);
            source.intervalTicks = 1;
            service->announce(source, rawDataManagerPid);
        }
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        break;
    case 5:
        if (service != nullptr)
            service->registerWithTimer(rawDataTimerPid);
        break;
    case 6:
        timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void TorvilanPressureSensor::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && timer != nullptr)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}
