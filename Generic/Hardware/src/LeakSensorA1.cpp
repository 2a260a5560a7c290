#include "LeakSensorA1.h"

#include "CoreConfiguration.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FPGADriver.h"
#include "FixedPoint.h"
#include "LeakSensorProcess.h"
#include "RawDataSignalService.h"
#include "ServiceSlot.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
TraceScope leakScope("LeakSensor");

constexpr uint32_t DETECTION_TICKS = 10;
constexpr double NTC_OPEN_BELOW = -40.0;
constexpr double NTC_SHORT_ABOVE = 250.0;
constexpr double PTC_OPEN_BELOW = 0.01;
constexpr double PTC_SHORT_ABOVE = 0.085;
constexpr uint32_t FAULT_COUNT_WARMUP = 10;
constexpr uint32_t FAULT_COUNT = 3;
constexpr uint32_t LEAK_COUNT = 5;
constexpr uint32_t LEAL_EVERY = 300;
constexpr int32_t TRIGGER_NTC_OPEN = 165;
constexpr int32_t TRIGGER_NTC_SHORT = 173;
constexpr int32_t TRIGGER_PTC_OPEN = 181;
constexpr int32_t TRIGGER_PTC_SHORT = 189;
constexpr int32_t EVENT_CONDENSATE_ON = 84;
constexpr int32_t EVENT_CONDENSATE_OFF = 92;
constexpr uint32_t LAMP_REGISTER = 0x40020038;
constexpr uint16_t FIRST_POWER_BIT = 0x10;

constexpr int32_t TOKEN_POWER = LeakSensorProcess::TOKEN_FIRST + 4;
constexpr int32_t TOKEN_POWER_QUERY = LeakSensorProcess::TOKEN_FIRST + 5;
constexpr int32_t TOKEN_STATE_QUERY = LeakSensorProcess::TOKEN_FIRST + 6;
constexpr int32_t TOKEN_MODE_QUERY = LeakSensorProcess::TOKEN_FIRST + 8;
constexpr int32_t TOKEN_VALUES_QUERY = LeakSensorProcess::TOKEN_FIRST + 10;
constexpr int32_t TOKEN_END_WARMUP = LeakSensorProcess::TOKEN_FIRST + 12;

// The NTC divider's temperature in tenths of a degree at some 12-bit readings; the table between them
// follows straight lines.
constexpr std::pair<int32_t, int32_t> NTC_CURVE[] = {{0, 20000},   {1, 10000},  {2, 5648},   {10, 3446},  {100, 1724},
                                                     {500, 944},   {1000, 641}, {2000, 298}, {2048, 283}, {2500, 148},
                                                     {3000, -26},  {3500, -346}, {3595, -515}};
constexpr uint32_t NTC_LAST = 3595;
constexpr double VOLTS_PER_STEP = 0.001220703125;

int32_t floorRound(double value)
{
    return static_cast<int32_t>(std::floor(value + 0.5));
}

// Sensors of slave cores (types 6 and 8) have no power bit of their own.
bool hasOwnPowerBit()
{
    const int32_t type = CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0;
    return type != 6 && type != 8;
}
}  // namespace

LeakSensorA1::LeakSensorA1(Measurement ambientTemperature, Measurement ptcCurrent, bool present)
    : ambientTemperatureFn(std::move(ambientTemperature)),
      ptcCurrentFn(std::move(ptcCurrent)),
      present(present),
      state(present ? STATE_WARMUP : STATE_OFF)
{
}

LeakSensorA1::~LeakSensorA1() = default;

void LeakSensorA1::configureRawData(uint16_t ptc, uint16_t ambient, const Rational& base)
{
    rawDataEnabled = true;
    ptcSource = ptc;
    ambientSource = ambient;
    timeBase = base;
}

void LeakSensorA1::setSwitchFunction(Switch function)
{
    switchFn = std::move(function);
}

void LeakSensorA1::markChanged()
{
    changePending.store(true);
}

void LeakSensorA1::takeChange()
{
    if (!changePending.exchange(false))
        return;
    present = true;
    if (powered)
        state = STATE_WARMUP;
}

void LeakSensorA1::switchSensor(bool on)
{
    takeChange();
    if (on == powered)
        return;
    TRACE_STREAM(leakScope, 1, "LeakSensor" << getIndex() << (on ? ", switched on" : ", switched off"));
    power(on);
    powered = on;
    if (!on)
    {
        state = STATE_OFF;
        return;
    }
    warmupSeconds = WARMUP_SECONDS;
    ptcFault = false;
    ptcFaultCode = 0;
    ptcCount = 0;
    evalTick = DETECTION_TICKS - 1;
    state = present ? STATE_WARMUP : STATE_OFF;
}

void LeakSensorA1::power(bool on)
{
    if (switchFn)
    {
        switchFn(on);
        return;
    }
    if (!hasOwnPowerBit())
        return;
    const auto bit = static_cast<uint16_t>(FIRST_POWER_BIT << getIndex());
    if (on)
        (void)FPGADriver::instance()->OrToRegisterLow16(LAMP_REGISTER, bit);
    else
        (void)FPGADriver::instance()->AndToRegisterLow16(LAMP_REGISTER, static_cast<uint16_t>(~bit));
}

bool LeakSensorA1::evaluate()
{
    takeChange();
    current = state == STATE_OFF ? 0.0 : ptcCurrentFn();
    temperature = ambientTemperatureFn();
    sendRawData();
    if (++evalTick >= DETECTION_TICKS)
    {
        evalTick = 0;
        detect();
    }
    return state > 0;
}

void LeakSensorA1::sendRawData()
{
    RawDataSignalService* service = ServiceSlot<RawDataSignalService>::Get();
    if (!rawDataEnabled || service == nullptr)
        return;
    std::vector<RawDataItem*> points{service->makeScaledDoublePoint(ptcSource, current, Rational(10000))};
    service->sendPoints(points, rawDataManagerPid, rawDataTimerPid);
    if (ambientSource == 0)
        return;
    points.push_back(service->makeScaledDoublePoint(ambientSource, temperature, Rational(10)));
    service->sendPoints(points, rawDataManagerPid, rawDataTimerPid);
}

bool LeakSensorA1::countFault(int32_t candidate, int32_t trigger, uint32_t& count, int32_t& code)
{
    if (candidate == 0)
    {
        count = 0;
        return false;
    }
    if (++count < (warmupSeconds != 0 ? FAULT_COUNT_WARMUP : FAULT_COUNT))
        return false;
    code = candidate;
    EventController::sendTrigger(trigger + getIndex());
    return true;
}

void LeakSensorA1::detect()
{
    bool changed = false;
    if (!ntcFault)
    {
        const bool open = temperature < NTC_OPEN_BELOW;
        const bool shorted = temperature > NTC_SHORT_ABOVE;
        ntcFault = countFault(open ? STATE_NTC_OPEN : shorted ? STATE_NTC_SHORT : 0,
                              open ? TRIGGER_NTC_OPEN : TRIGGER_NTC_SHORT, ntcCount, ntcFaultCode);
    }
    if (ntcFault)
    {
        changed = state != ntcFaultCode;
        state = ntcFaultCode;
    }
    else if (state == STATE_WARMUP)
    {
        if (warmupSeconds > 0)
            --warmupSeconds;
        if (warmupSeconds == 0)
            state = STATE_OK;
        changed = true;
    }
    else if (state != STATE_OFF)
    {
        checkPtc(changed);
        if (!ptcFault)
            checkLeak(changed);
    }
    if (getIndex() == 0)
        enterDiagnosis();
    if (changed)
        traceChange();
}

void LeakSensorA1::checkPtc(bool& changed)
{
    const bool inside = current >= PTC_OPEN_BELOW && current <= PTC_SHORT_ABOVE;
    if (!ptcFault)
    {
        const bool open = current < PTC_OPEN_BELOW;
        ptcFault = countFault(inside ? 0 : open ? STATE_PTC_OPEN : STATE_PTC_SHORT,
                              open ? TRIGGER_PTC_OPEN : TRIGGER_PTC_SHORT, ptcCount, ptcFaultCode);
        if (ptcFault && ptcFaultCode == STATE_PTC_SHORT)
            switchSensor(false);
    }
    else if (ptcFaultCode == STATE_PTC_OPEN)
    {
        if (current <= PTC_OPEN_BELOW || current >= PTC_SHORT_ABOVE)
            ptcCount = FAULT_COUNT;
        else if (--ptcCount == 0)
        {
            ptcFault = false;
            ptcFaultCode = 0;
            warmupSeconds = WARMUP_SECONDS;
            state = STATE_WARMUP;
            changed = true;
        }
    }
    if (ptcFault)
    {
        changed = changed || state != ptcFaultCode;
        state = ptcFaultCode;
    }
}

void LeakSensorA1::checkLeak(bool& changed)
{
    if (state == STATE_WARMUP)
        return;
    const bool inLeak = state == STATE_LEAK;
    const double threshold = (inLeak ? 0.047 : 0.050) - temperature * 180.0 / 800000.0;
    const bool leak = current > threshold;
    if (leak == inLeak)
        leakCount = 0;
    else
        ++leakCount;
    if (leakCount < LEAK_COUNT)
        return;
    state = inLeak ? STATE_OK : STATE_LEAK;
    leakCount = 0;
    changed = true;
}

void LeakSensorA1::enterDiagnosis()
{
    if (leasBuffer == nullptr)
        return;
    const int tenths = static_cast<int16_t>(floorRound(temperature * 10));
    const int microamps = floorRound(current * 10000);
    leasBuffer->enter(nullptr, tenths, microamps);
    if (++lealCounter >= LEAL_EVERY)
    {
        lealBuffer->enter(nullptr, tenths, microamps);
        lealCounter = 0;
    }
}

void LeakSensorA1::traceChange()
{
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << "LeakSensor" << getIndex() << ", " << std::fixed << std::setprecision(3) << temperature << " deg, "
         << current * 1000 << " mA, " << stateText(state, condensateMode);
    if (state == STATE_WARMUP)
        line << " (" << warmupSeconds << ")";
    TRACE_STREAM(leakScope, 1, line.str());
}

const char* LeakSensorA1::stateText(int32_t state, bool condensate)
{
    switch (state)
    {
    case STATE_OFF:
        return "OFF";
    case STATE_WARMUP:
        return "WARMUP";
    case STATE_OK:
        return "OK";
    case STATE_LEAK:
        return condensate ? "CONDENSATE" : "LEAK";
    case STATE_NTC_SHORT:
        return "NTC_SHORT";
    case STATE_NTC_OPEN:
        return "NTC_OPEN";
    case STATE_PTC_SHORT:
        return "PTC_SHORT";
    case STATE_PTC_OPEN:
        return "PTC_OPEN";
    default:
        return "";
    }
}

void LeakSensorA1::handleEvent(EventSignal& signal)
{
    const int32_t number = signal.getEventId();
    if (number != EVENT_CONDENSATE_ON + getIndex() && number != EVENT_CONDENSATE_OFF + getIndex())
        return;
    condensateMode = number == EVENT_CONDENSATE_ON + getIndex();
    TRACE_STREAM(leakScope, 1, "LeakSensor" << getIndex() << (condensateMode ? ", condensate on" : ", condensate off"));
}

void LeakSensorA1::initPhase2(InitSignal&)
{
    if (getIndex() == 0)
    {
        leasBuffer = std::make_unique<DiagBuffer>("LEAS", "%d,%d", DIAG_RAM, 60, DIAG_TS_NONE, 15);
        lealBuffer = std::make_unique<DiagBuffer>("LEAL", "%d,%d", DIAG_RAM, 72, DIAG_TS_NONE, 15);
    }
    RawDataSignalService* service = ServiceSlot<RawDataSignalService>::Get();
    if (!rawDataEnabled || service == nullptr)
        return;
    service->registerWithTimer(rawDataTimerPid);
    RawDataSignalService::Source source;
    source.countsPerUnit = Rational(10);
    source.timeBase = timeBase;
    source.interval = Rational(1, 10);
    source.number = ptcSource;
    source.unit = "mA";
    source.name = "PTCCurrent_" + std::to_string(ptcSource);
    service->announce(source, rawDataManagerPid);
    if (ambientSource == 0)
        return;
    source.number = ambientSource;
    source.unit = "degC";
    source.name = "AmbientTemp_LeakSensor";
    service->announce(source, rawDataManagerPid);
}

void LeakSensorA1::initPhase4(InitSignal&)
{
    switchSensor(true);
}

void LeakSensorA1::handleTotabSignal(TotabSignal* signal)
{
    signal->setAck(1);
    switch (signal->getToken())
    {
    case TOKEN_POWER:
        switchSensor(signal->getInt(1, 0) != 0);
        break;
    case TOKEN_POWER_QUERY:
        (void)signal->setInt(powered ? 1 : 0, 1, 0);
        break;
    case TOKEN_STATE_QUERY:
        (void)signal->setStr(stateText(state, condensateMode), 1, 0);
        break;
    case TOKEN_MODE_QUERY:
        (void)signal->setInt(condensateMode ? 0 : 1, 1, 0);
        break;
    case TOKEN_VALUES_QUERY:
        (void)signal->setFixedPoint(FixedPoint::fromRaw64(floorRound(temperature * 10), 1), 1, 0);
        (void)signal->setFixedPoint(FixedPoint::fromRaw64(floorRound(current * 10000), 1), 2, 0);
        (void)signal->setInt(state, 3, 0);
        break;
    case TOKEN_END_WARMUP:
        warmupSeconds = 0;
        break;
    default:
        LeakSensor::handleTotabSignal(signal);
        break;
    }
}

double LeakSensorA1::voltageToValue(double volts)
{
    const auto n = static_cast<uint32_t>(static_cast<int64_t>(std::floor(volts / VOLTS_PER_STEP + 0.5)));
    if (n > NTC_LAST)
        return -100.0;
    size_t upper = 1;
    while (static_cast<uint32_t>(NTC_CURVE[upper].first) < n)
        ++upper;
    const auto& [n0, t0] = NTC_CURVE[upper - 1];
    const auto& [n1, t1] = NTC_CURVE[upper];
    const int32_t step = static_cast<int32_t>(n) - n0;
    const auto entry = static_cast<int16_t>(t0 + (t1 - t0) * step / (n1 - n0));
    return entry / 10.0;
}
