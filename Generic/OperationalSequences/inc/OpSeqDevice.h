#pragma once

#include "TypedObject.h"

// The typed base of every device of the operational-sequence engine: job devices and sequencing
// devices alike. Any thread may test the class of a device it holds.
class OpSeqDevice : public TypedObject
{
    TYPED_OBJECT(OpSeqDevice)

public:
    OpSeqDevice();
    ~OpSeqDevice() override;
};
