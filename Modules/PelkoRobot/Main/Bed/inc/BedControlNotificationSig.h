#pragma once

#include "ContainerTagDataBlock.h"
#include "SigBase.h"

#include <cstdint>

// A notification of the bed control for the bed configuration: a drawer (1 to 3), whether it is in, and
// the latched tag data of its two rack positions. Only the thread that holds it touches it.
class BedControlNotificationSig : public SigBase
{
    TYPED_OBJECT(BedControlNotificationSig)

public:
    BedControlNotificationSig();
    ~BedControlNotificationSig() override;

    int32_t drawer = 0;
    bool present = false;
    ContainerTagDataBlock front;
    ContainerTagDataBlock back;
};
