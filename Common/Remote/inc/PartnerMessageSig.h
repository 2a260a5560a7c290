#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// A partner message of any service: the broker makes one for every message of that kind; this firmware only
// carries its values. Only the process that holds the signal touches it.
class PartnerMessageSig : public RemoteWrapperSig
{
    TYPED_OBJECT(PartnerMessageSig)

public:
    PartnerMessageSig();

    // The fields below in their order; the wrapper part writes nothing.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t partnerValue1 = 0;
    uint32_t partnerValue2 = 0;
    uint32_t partnerValue3 = 0;
};
