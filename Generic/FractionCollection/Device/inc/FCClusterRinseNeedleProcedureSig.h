#pragma once

#include <cstdint>

#include "SigBase.h"

// A step of the cluster's rinse program: procedure 0 aborts it, 1 starts it on the master's request, 2 is
// its next step, back from member. Sent by the cluster to its own fraction-collection process only. Only
// the thread that holds it touches it.
class FCClusterRinseNeedleProcedureSig : public SigBase
{
    TYPED_OBJECT(FCClusterRinseNeedleProcedureSig)

public:
    FCClusterRinseNeedleProcedureSig(int32_t procedure, int32_t member);
    ~FCClusterRinseNeedleProcedureSig() override;

    int32_t getProcedure() const { return procedure; }
    int32_t getMember() const { return member; }

private:
    int32_t procedure;
    int32_t member;
};
