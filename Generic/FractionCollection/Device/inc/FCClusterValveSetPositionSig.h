#pragma once

#include <cstdint>

#include "SigBase.h"

// The position that the collector's "CanSlaveValve" server is to switch to. Sent to its own
// fraction-collection process only. Only the thread that holds it touches it.
class FCClusterValveSetPositionSig : public SigBase
{
    TYPED_OBJECT(FCClusterValveSetPositionSig)

public:
    explicit FCClusterValveSetPositionSig(int32_t position);
    ~FCClusterValveSetPositionSig() override;

    int32_t getPosition() const { return position; }

private:
    int32_t position;
};
