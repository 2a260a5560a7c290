#pragma once

#include "Rational.h"
#include "TypedObject.h"

#include <cstdint>
#include <string>

class RawDataItem;
class RawDataSignalService;

// A named reader of one value that makes a raw-data point of it on demand; kept by the trace-signal
// probe of a block, which calls makePoint under its lock. The probe gives it its index.
class TracePointBase : public TypedObject
{
    TYPED_OBJECT(TracePointBase)

public:
    TracePointBase(const std::string& name, const Rational& scale, const std::string& unit);
    ~TracePointBase() override;

    // Reads the value now and makes a point of it for source (the caller owns it).
    virtual RawDataItem* makePoint(RawDataSignalService& rawData, uint16_t source) = 0;

    const std::string& getName() const { return name; }
    const std::string& getUnit() const { return unit; }
    const Rational& getScale() const { return scale; }
    int32_t getIndex() const { return index; }
    void setIndex(int32_t value) { index = value; }
    // The variable the point reads, when it reads one of the module's (its owner may go).
    virtual const void* getAddress() const { return nullptr; }

private:
    std::string name;
    std::string unit;
    int32_t index = 0;
    Rational scale;
};
