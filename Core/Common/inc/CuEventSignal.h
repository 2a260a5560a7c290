#pragma once

#include <cstdint>

#include "SigBase.h"

// Announces that the last input command unit of a controller has closed, so that the receivers drop
// what they hold for that controller (the Parser its occupations).
class CuEventSignal : public SigBase
{
    TYPED_OBJECT(CuEventSignal)

public:
    explicit CuEventSignal(int32_t controllerId);
    ~CuEventSignal() override;

    int32_t getControllerId() const { return controllerId; }

private:
    int32_t controllerId;
};
