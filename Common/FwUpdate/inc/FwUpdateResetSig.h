#pragma once

#include "SigBase.h"

// Sets the update process back to the start of an image.
//
// Threads: owned by one process at a time.
class FwUpdateResetSig : public SigBase
{
    TYPED_OBJECT(FwUpdateResetSig)

public:
    FwUpdateResetSig();
    ~FwUpdateResetSig() override;
};
