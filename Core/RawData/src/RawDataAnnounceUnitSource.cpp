#include "RawDataAnnounceUnitSource.h"

#include <memory>

#include "RawDataPointInfoSignal.h"
#include "RawDataUnitInfo.h"
#include "SignalHandle.h"

RawDataAnnounceUnitSource::RawDataAnnounceUnitSource(int32_t managerPid, const std::string& name,
                                                     const std::string& unit, uint16_t source, Rational interval,
                                                     Rational countsPerUnit, Rational timeBase, uint16_t dataType)
{
    auto description = std::make_unique<RawDataUnitInfo>(countsPerUnit, unit, timeBase, UNIT_INFO_KIND);
    description->SetSourceNumber(source);
    description->SetDataType(dataType);
    description->SetInterval(interval);
    description->SetEquidistant(true);
    description->SetName(name);
    SignalHandle<RawDataPointInfoSignal> signal(new RawDataPointInfoSignal());
    signal->SetInfo(std::move(description));
    signal.release()->Send(managerPid);
}
