#pragma once

#include <cstdint>

#include "SigBase.h"

// A bottle's work for its SolventProcess: a volume drawn, or a change of the active state.
class SolventBottleSignal : public SigBase
{
    TYPED_OBJECT(SolventBottleSignal)

public:
    static constexpr uint8_t KIND_VOLUME = 0;
    static constexpr uint8_t KIND_ACTIVE = 1;

    SolventBottleSignal();
    SolventBottleSignal(uint8_t key, uint8_t kind, double value);
    ~SolventBottleSignal() override;

    uint8_t getKey() const { return key; }
    uint8_t getKind() const { return kind; }
    double getValue() const { return value; }

private:
    uint8_t key = 0;
    uint8_t kind = KIND_VOLUME;
    double value = 0.0;
};
