#pragma once

#include "SigBase.h"

// A state report of a firmware update: state 0 idle, 1 preparing, 2 ready for data, 3 finishing,
// 4 error; and the error (0 none).
//
// Threads: owned by one process at a time.
class FwUpdateSig : public SigBase
{
    TYPED_OBJECT(FwUpdateSig)

public:
    FwUpdateSig();
    FwUpdateSig(int state, int error);
    ~FwUpdateSig() override;

    int GetState() const { return state; }
    int GetError() const { return error; }

private:
    int state = 0;
    int error = 0;
};
