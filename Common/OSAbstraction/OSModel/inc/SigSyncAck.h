#pragma once

#include "SigContainer.h"

// A container for a signal that comes back to the process waiting for it in a synchronous send;
// OSUtil::Receive always unwraps it. Only the thread that holds it touches it: its maker until it is
// sent, then its receiver.
class SigSyncAck : public SigContainer {
    TYPED_OBJECT(SigSyncAck)

public:
    static constexpr uint32_t CLASS_ID = 5;

    SigSyncAck();
};
