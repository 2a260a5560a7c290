#include "FCClusterRinseNeedleProcedureSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FCClusterRinseNeedleProcedureSig, SigBase, SignalType::KIND_SIGNAL, "FCClusterRinseNeedleProcedureSig")

FCClusterRinseNeedleProcedureSig::FCClusterRinseNeedleProcedureSig(int32_t procedure, int32_t member)
    : procedure(procedure), member(member)
{
}

FCClusterRinseNeedleProcedureSig::~FCClusterRinseNeedleProcedureSig() = default;
