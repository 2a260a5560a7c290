#pragma once

#include "OLStepperEncMoveControl.h"

// An encoder move that counts as arrived only when the encoder index was seen (status bit 15); an
// arrival without it is -9998. No block detection, unbounded ranges.
class OLStepperEncRefMoveControl : public OLStepperEncMoveControl
{
public:
    explicit OLStepperEncRefMoveControl(uint32_t allowedOverrunCounts);

    int32_t evaluate(int32_t& enc, int32_t& steps, int32_t& status) override;
};
