#pragma once

#include "TracePointBase.h"

// A trace point that reads a double variable of its module.
class TracePointDouble : public TracePointBase
{
    TYPED_OBJECT(TracePointDouble)

public:
    TracePointDouble(const std::string& name, const double* address, const Rational& scale, const std::string& unit);

    RawDataItem* makePoint(RawDataSignalService& rawData, uint16_t source) override;
    const void* getAddress() const override { return address; }

private:
    const double* address;
};
