#pragma once

#include <cstdint>

#include "SigBase.h"

// This collector has just become the active member of its cluster. Sent by the cluster to its own
// fraction-collection process only. Only the thread that holds it touches it.
class FCClusterThisMemberBecameActiveSig : public SigBase
{
    TYPED_OBJECT(FCClusterThisMemberBecameActiveSig)

public:
    FCClusterThisMemberBecameActiveSig();
    ~FCClusterThisMemberBecameActiveSig() override;
};
