#include "HybridCanCloseSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(HybridCanCloseSig, SigBase, SignalType::KIND_SIGNAL, "HybridCanCloseSig")

HybridCanCloseSig::HybridCanCloseSig(int32_t closedSocket, uint8_t index, int32_t lastError)
    : socket(closedSocket), slot(index), error(lastError)
{
}

HybridCanCloseSig::~HybridCanCloseSig() = default;
