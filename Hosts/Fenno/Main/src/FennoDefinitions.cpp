#include "FennoDefinitions.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CanSlaveAppSig.h"
#include "FixedPoint.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "Rational.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataTimeStamp.h"
#include "RawDataUnitInfo.h"
#include "SignalHandle.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr FennoFeatures MODEL_A = {1, 4.0, 85.0, 4, 1000, true, false, false};
constexpr FennoFeatures MODEL_B = {0, 0.0, 110.0, 255, 65535, true, true, true};
constexpr uint16_t DATA_TYPE_INT32 = 6;
constexpr uint16_t UNIT_INFO_KIND = 3;

struct Source
{
    const char* name;
    const char* unit;
    int32_t countsPerUnit;
    int32_t rate;
    bool active;
};

const Source SOURCES[FennoDefinitions::SOURCE_COUNT] = {
    {"Ambient Temperature", "deg", 1000, 1, true},
    {"Left Temperature", "deg", 1000, 1, true},
    {"Left Calibration Offset", "K", 1000, 1, true},
    {"Left Upper Heatex Sensor", "deg", 1000, 1, true},
    {"Left Lower Heatex Sensor", "deg", 1000, 1, true},
    {"Left Heatsink Sensor", "deg", 1000, 1, true},
    {"Right Temperature", "deg", 1000, 1, true},
    {"Right Calibration Offset", "K", 1000, 1, true},
    {"Right Upper Heatex Sensor", "deg", 1000, 1, true},
    {"Right Lower Heatex Sensor", "deg", 1000, 1, true},
    {"Right Heatsink Sensor", "deg", 1000, 1, true},
    {"Left Peltier Current", "A", 1000, 10, true},
    {"Left Peltier Voltage", "V", 1000, 10, true},
    {"Left Peltier Resistance", "Ohm", 1000, 10, true},
    {"Left Peltier Power", "W", 1000, 10, true},
    {"Left Control Pwm", "%", 1000, 10, false},
    {"Left Control Current", "A", 1000, 1, false},
    {"Right Peltier Current", "A", 1000, 10, true},
    {"Right Peltier Voltage", "V", 1000, 10, true},
    {"Right Peltier Resistance", "Ohm", 1000, 10, true},
    {"Right Peltier Power", "W", 1000, 10, true},
    {"Right Control Pwm", "%", 1000, 10, false},
    {"Right Control Current", "A", 1000, 1, false},
    {"Left Fan Speed", "rps", 1, 1, true},
    {"Right Fan Speed", "rps", 1, 1, true},
};

// Where a block's points go: the raw-data timer, which stamps them and forwards them to the manager.
struct RawDataRoute
{
    int32_t manager;
    int32_t timer;
};

// Per block: the model choice and the route of the block's points; read by every process of the block.
struct Tables
{
    Mutex mutex;
    BlockMap<bool> models GUARDED_BY(mutex);
    BlockMap<RawDataRoute> managers GUARDED_BY(mutex);
};

Tables& tables()
{
    static Tables all;
    return all;
}

// The route of the calling block's points; none (-1) when its sources are not registered.
RawDataRoute routeOfBlock()
{
    Tables& all = tables();
    MutexLock lock(all.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    return all.managers.Contains(block) ? all.managers.Get(block) : RawDataRoute{-1, -1};
}

int32_t counts(uint16_t source, double value)
{
    return static_cast<int32_t>(std::floor(value * SOURCES[source].countsPerUnit + 0.5));
}
}  // namespace

namespace FennoDefinitions
{
const FennoFeatures& feature()
{
    Tables& all = tables();
    MutexLock lock(all.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!all.models.Contains(block))
    {
        PANIC("No features registered!");
        return MODEL_A;
    }
    return all.models.Get(block) ? MODEL_A : MODEL_B;
}

void setModel(bool isNotP5111K)
{
    Tables& all = tables();
    MutexLock lock(all.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (all.models.Contains(block))
        all.models.Remove(block);
    all.models.Insert(block, isNotP5111K);
}

void clearModel()
{
    Tables& all = tables();
    MutexLock lock(all.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (all.models.Contains(block))
        all.models.Remove(block);
}

int32_t maxSampleRate()
{
    return std::max_element(std::begin(SOURCES), std::end(SOURCES),
                            [](const Source& a, const Source& b) { return a.rate < b.rate; })
        ->rate;
}

void registerRawDataSources(int32_t managerPid, int32_t timerPid)
{
    {
        Tables& all = tables();
        MutexLock lock(all.mutex);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (all.managers.Contains(block))
            all.managers.Remove(block);
        all.managers.Insert(block, RawDataRoute{managerPid, timerPid});
    }
    for (uint16_t number = 0; number < SOURCE_COUNT; ++number)
    {
        const Source& source = SOURCES[number];
        auto description = std::make_unique<RawDataUnitInfo>(Rational(source.countsPerUnit, 1), source.unit,
                                                             Rational(1, maxSampleRate()), UNIT_INFO_KIND);
        description->SetSourceNumber(number);
        description->SetDataType(DATA_TYPE_INT32);
        description->SetInterval(Rational(1, source.rate));
        description->SetEquidistant(true);
        description->SetName(source.name);
        if (!source.active)
            description->SetStopSourceReceiver(-1);
        SignalHandle<RawDataPointInfoSignal> signal(new RawDataPointInfoSignal());
        signal->SetInfo(std::move(description));
        signal.release()->Send(managerPid);
    }
}

void unregisterRawDataSources()
{
    Tables& all = tables();
    MutexLock lock(all.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!all.managers.Contains(block))
    {
        PANIC("Block not found");
        return;
    }
    all.managers.Remove(block);
}

void sendRawValue(uint16_t source, double value, bool timeBaseTick)
{
    sendRawValues(source, {value}, timeBaseTick);
}

void sendRawValues(uint16_t firstSource, std::initializer_list<double> values, bool timeBaseTick)
{
    if (values.size() == 0)
        return;
    if (firstSource + values.size() > SOURCE_COUNT)
    {
        PANIC("FennoDefinition, invalid raw data source");
        return;
    }
    const RawDataRoute route = routeOfBlock();
    if (route.manager == -1)
        return;
    SignalHandle<RawDataPointSignal> signal(new RawDataPointSignal());
    signal->SetForwardPid(route.manager);
    signal->SetAdvance(timeBaseTick ? 1 : 0);
    auto source = firstSource;
    for (const double value : values)
    {
        signal->AddInt32Point(source, RawDataTimeStamp(), counts(source, value));
        ++source;
    }
    signal.release()->Send(route.timer);
}

FixedPoint toFixedPoint(double value, int32_t decimals)
{
    decimals = std::clamp(decimals, 0, MAX_DECIMALS);
    const auto scale = static_cast<int64_t>(std::pow(10, decimals));
    const auto n = static_cast<int64_t>(std::floor(value * static_cast<double>(scale) + 0.5));
    return FixedPoint(static_cast<int32_t>(n / scale), static_cast<int32_t>(n % scale), decimals);
}

int percentToPwm(double percent)
{
    return static_cast<int>(std::min(std::fabs(percent), 100.0) * 65535.0 / 100.0 + 0.5);
}

void sendSlaveMessage(int32_t proxyPid, uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    uint8_t* bytes = nullptr;
    if (length > 0)
    {
        bytes = new uint8_t[length];
        std::copy(data, data + length, bytes);
    }
    OSUtil::Send(new CanSlaveAppDataSig(group, command, bytes, length), proxyPid);
}
}  // namespace FennoDefinitions
