#pragma once

#include <cstdint>

#include "SigBase.h"

// A process subscribes to the connection events of controllers.
//
// Threads: owned by one process at a time.
class TavokEventRegSig : public SigBase
{
    TYPED_OBJECT(TavokEventRegSig)

public:
    TavokEventRegSig();
    ~TavokEventRegSig() override;

    int32_t getPid() const { return pid; }
    void setPid(int32_t value) { pid = value; }

private:
    int32_t pid = -1;
};
