#pragma once

#include <cstdint>

#include "SigBase.h"

// Asks a process for the start filter of its own condition: the receiver registers it with
// GenericUtils::RegisterFilter, giving refused instructions the reply code and reporting the event
// number, with the filter bit as its index. Sent by a module's start-up code within the program.
class RegisterStartFilterSig : public SigBase
{
    TYPED_OBJECT(RegisterStartFilterSig)

public:
    RegisterStartFilterSig(int32_t replyCode, int32_t eventNumber, int32_t filterBit)
        : replyCode(replyCode), eventNumber(eventNumber), filterBit(filterBit)
    {
    }

    int32_t getReplyCode() const { return replyCode; }
    int32_t getEventNumber() const { return eventNumber; }
    int32_t getFilterBit() const { return filterBit; }

private:
    int32_t replyCode;
    int32_t eventNumber;
    int32_t filterBit;
};
