#include "TracePointDouble.h"

#include "RawDataSignalService.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(TracePointDouble, TracePointBase, SignalType::KIND_OTHER, "TracePointDouble")

TracePointDouble::TracePointDouble(const std::string& name, const double* address, const Rational& scale,
                                   const std::string& unit)
    : TracePointBase(name, scale, unit), address(address)
{
}

RawDataItem* TracePointDouble::makePoint(RawDataSignalService& rawData, uint16_t source)
{
    return rawData.makeScaledDoublePoint(source, *address, getScale());
}
