#include "GPIOEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(GPIOEventSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "GPIOEventSig")

GPIOEventSig::GPIOEventSig() : RemoteWrapperSig(WRAPPER_EVENT, 0) {}

void GPIOEventSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeI16(levels, mode, cursor, remaining);
    serializeI16(edges, mode, cursor, remaining);
    serializeI16(reserved, mode, cursor, remaining);
}

void GPIOEventSig::getLevelsAndEdges(uint16_t& levelBits, uint16_t& edgeBits) const
{
    levelBits = static_cast<uint16_t>(levels);
    edgeBits = static_cast<uint16_t>(edges);
}

void GPIOEventSig::setLevelsAndEdges(uint16_t levelBits, uint16_t edgeBits)
{
    levels = static_cast<int16_t>(levelBits);
    edges = static_cast<int16_t>(edgeBits);
}
