#pragma once

#include "SigBase.h"

// A notification of the bed control about a change of the bed (a drawer, a container) for the bed
// configuration. Only the thread that holds it touches it.
class BedControlNotificationSig : public SigBase
{
    TYPED_OBJECT(BedControlNotificationSig)

public:
    BedControlNotificationSig();
    ~BedControlNotificationSig() override;
};
