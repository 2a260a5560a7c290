#pragma once

#include "SigContainer.h"

// A container for a signal that comes back to the process waiting for it in a synchronous send;
// OSUtil::Receive always unwraps it.
class SigSyncAck : public SigContainer {
    TYPED_OBJECT(SigSyncAck)

public:
    static constexpr uint32_t CLASS_ID = 5;

    SigSyncAck();
};
