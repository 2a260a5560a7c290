#include "FCClusterOverfillFromOtherMemberSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FCClusterOverfillFromOtherMemberSig, SigBase, SignalType::KIND_SIGNAL, "FCClusterOverfillFromOtherMemberSig")

FCClusterOverfillFromOtherMemberSig::FCClusterOverfillFromOtherMemberSig() = default;

FCClusterOverfillFromOtherMemberSig::~FCClusterOverfillFromOtherMemberSig() = default;
