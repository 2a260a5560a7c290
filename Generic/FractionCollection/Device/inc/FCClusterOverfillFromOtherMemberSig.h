#pragma once

#include <cstdint>

#include "SigBase.h"

// Another member of the cluster reported an overfill. Sent by the cluster to its own fraction-collection
// process only. Only the thread that holds it touches it.
class FCClusterOverfillFromOtherMemberSig : public SigBase
{
    TYPED_OBJECT(FCClusterOverfillFromOtherMemberSig)

public:
    FCClusterOverfillFromOtherMemberSig();
    ~FCClusterOverfillFromOtherMemberSig() override;
};
