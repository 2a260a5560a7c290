#pragma once

#include <cstdint>

#include "SigBase.h"

// The column host's report to the column tag handler: kind 0 the location is the active one, 1 the
// active location is unknown, 2 the temperature of the column at the location is the value (degrees).
//
// Threads: owned by one process at a time.
class ColumnTagSignal : public SigBase
{
    TYPED_OBJECT(ColumnTagSignal)

public:
    static constexpr int32_t KIND_ACTIVE = 0;
    static constexpr int32_t KIND_ACTIVE_UNKNOWN = 1;
    static constexpr int32_t KIND_TEMPERATURE = 2;

    ColumnTagSignal();
    ColumnTagSignal(int32_t kind, uint8_t location);
    ~ColumnTagSignal() override;

    uint8_t getLocation() const { return location; }
    int32_t getKind() const { return kind; }
    double getValue() const { return value; }
    void setValue(double degrees) { value = degrees; }

private:
    uint8_t location = 0;
    int32_t kind = 0;
    double value = 0;
};
