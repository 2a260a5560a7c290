/*
 * Builds the purge request, which stores its command and queued flag as given and hands the base
 * class only the type PURGE_SIG.
 */
#include "FractionCollectionPurgeSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionCollectionPurgeSig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionCollectionPurgeSig")

FractionCollectionPurgeSig::FractionCollectionPurgeSig(int32_t command, uint8_t queued)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::PURGE_SIG), command(command), queued(queued)
{
}

FractionCollectionPurgeSig::~FractionCollectionPurgeSig() = default;
