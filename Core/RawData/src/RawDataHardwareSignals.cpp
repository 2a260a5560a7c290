// The raw-data signals of the hardware services (trace-signal probe, acquisition controller, leak sensors):
// their timer registrations, source descriptions, 32-bit points and variant sources, provided to the
// hardware library through its service slot.
#include "OSUtilSignal.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataSignalService.h"
#include "RawDataTimerRegistrationSignal.h"
#include "RawDataUnitInfo.h"
#include "RawDataVariantSource.h"
#include "ScaledDoublePoint.h"
#include "ScaledInt32Point.h"
#include "ServiceSlot.h"
#include "SignalHandle.h"

#include <memory>

namespace
{
// Kind of the unit descriptions, as the other unit sources announce them.
constexpr uint16_t UNIT_INFO_KIND = 3;
constexpr uint16_t DATA_TYPE_INT32 = 6;

class RawDataHardwareSignals final : public RawDataSignalService
{
public:
    void registerWithTimer(int32_t timerPid) override { OSUtil::Send(new RawDataTimerRegistrationSignal(1), timerPid); }

    void announce(const Source& source, int32_t receiver) override
    {
        auto description = std::make_unique<RawDataUnitInfo>(source.countsPerUnit, source.unit, source.timeBase,
                                                             UNIT_INFO_KIND);
        description->SetSourceNumber(source.number);
        description->SetDataType(DATA_TYPE_INT32);
        if (source.intervalTicks > 0)
            description->SetIntervalTicks(source.intervalTicks);
        else
            description->SetInterval(source.interval);
        description->SetEquidistant(true);
        if (source.modifyName)
            description->ModifyName(source.name);
        else
            description->SetName(source.name);
        if (!source.initiallyActive)
            description->SetStopSourceReceiver(-1);
        SignalHandle<RawDataPointInfoSignal> signal(new RawDataPointInfoSignal());
        signal->SetInfo(std::move(description));
        signal.release()->Send(receiver);
    }

    RawDataItem* makeScaledInt32Point(uint16_t source, int32_t raw, const Rational& scale) override
    {
        return new ScaledInt32Point(source, raw, scale);
    }

    RawDataItem* makeScaledDoublePoint(uint16_t source, double value, const Rational& scale) override
    {
        return new ScaledDoublePoint(source, value, scale);
    }

    void sendPoints(std::vector<RawDataItem*>& points, int32_t forwardPid, int32_t receiver) override
    {
        SignalHandle<RawDataPointSignal> signal(new RawDataPointSignal());
        for (RawDataItem* point : points)
            signal->AppendItem(std::unique_ptr<RawDataItem>(point));
        points.clear();
        signal->SetForwardPid(forwardPid);
        signal.release()->Send(receiver);
    }

    void sendStampedPoints(const RawDataTimeStamp& stamp, const std::vector<std::pair<uint16_t, int32_t>>& points,
                           int32_t receiver) override
    {
        SignalHandle<RawDataPointSignal> signal(new RawDataPointSignal());
        for (const auto& [source, value] : points)
            signal->AddInt32Point(source, stamp, value);
        signal.release()->Send(receiver);
    }

    RawDataVariantSource* makeVariantSource(uint16_t source, const std::string& name, int32_t timerPid,
                                            int32_t managerPid, const Rational& interval) override
    {
        return new RawDataVariantSource(source, name, timerPid, managerPid, interval, -1);
    }
};

RawDataHardwareSignals hardwareSignals;
const ServiceSlot<RawDataSignalService>::Registrar hardwareSignalsRegistrar(hardwareSignals);
}  // namespace
