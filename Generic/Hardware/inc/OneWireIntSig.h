#pragma once

#include "SigBase.h"

// Tells the 1-Wire driver's process that the bus master has finished an operation; no data.
class OneWireIntSig : public SigBase {
    TYPED_OBJECT(OneWireIntSig)

public:
    OneWireIntSig() = default;
    ~OneWireIntSig() override;
};
