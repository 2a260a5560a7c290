#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

// The hardware side's first raw-data source number: the device numbers its three sources from it. Only the thread that holds it touches it.
class FractionDataConfigSig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionDataConfigSig)

public:
    explicit FractionDataConfigSig(uint16_t firstRawDataSource);
    ~FractionDataConfigSig() override;

    uint16_t firstRawDataSource;
};
