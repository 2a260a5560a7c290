#pragma once

#include <cstdint>

#include "SigBase.h"

// A closing result unit's word to the result data process that its read access ends. Only the thread
// that holds it touches it.
class CloseResultCuSignal : public SigBase
{
    TYPED_OBJECT(CloseResultCuSignal)

public:
    CloseResultCuSignal();
    explicit CloseResultCuSignal(int32_t cuId);

    int32_t GetCuId() const { return cuId; }

private:
    int32_t cuId = 0;
};
