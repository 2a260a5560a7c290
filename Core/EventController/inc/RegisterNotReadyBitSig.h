#pragma once

#include <cstdint>

#include "SigBase.h"

// Asks a process for the not-ready entry of its own condition at the given index of the block's
// not-ready list; the receiver registers the entry with GenericUtils::RegisterNotReadyCondition.
// Sent by a module's start-up code within the program.
class RegisterNotReadyBitSig : public SigBase
{
    TYPED_OBJECT(RegisterNotReadyBitSig)

public:
    explicit RegisterNotReadyBitSig(int32_t notReadyBit) : notReadyBit(notReadyBit) {}

    int32_t getNotReadyBit() const { return notReadyBit; }

private:
    int32_t notReadyBit;
};
