#pragma once

#include "SigBase.h"

// The superuser level of the update process: 0 normal, 1 every compatibility test skipped, 2 the
// running main firmware may be replaced.
//
// Threads: owned by one process at a time.
class FwUpdateSuperuserSig : public SigBase
{
    TYPED_OBJECT(FwUpdateSuperuserSig)

public:
    FwUpdateSuperuserSig();
    explicit FwUpdateSuperuserSig(int level);
    ~FwUpdateSuperuserSig() override;

    int GetLevel() const { return level; }

private:
    int level = 0;
};
