#include "RegCuSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegCuSig, SigBase, SignalType::KIND_SIGNAL, "RegCuSig", &newTypedObject<RegCuSig>)

RegCuSig::RegCuSig() = default;

RegCuSig::~RegCuSig() = default;

void RegCuSig::setBuffers(uint8_t outCount, uint16_t outSize, uint8_t inCount, uint16_t inSize)
{
    outBufferCount = outCount;
    outBufferSize = outSize;
    inBufferCount = inCount;
    inBufferSize = inSize;
}
