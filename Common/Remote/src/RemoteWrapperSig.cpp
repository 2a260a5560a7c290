#include "RemoteWrapperSig.h"

#include "SignalType.h"

// The class test skips RemoteSig: after its own number it asks SigBase.
TYPED_OBJECT_DEFINE(RemoteWrapperSig, SigBase, SignalType::KIND_SIGNAL, "RemoteWrapperSig")

RemoteWrapperSig::RemoteWrapperSig() = default;

RemoteWrapperSig::RemoteWrapperSig(uint32_t kind, uint16_t socketId) : RemoteSig(socketId), rmid(kind) {}

void RemoteWrapperSig::SerializeData(int32_t, uint8_t*&, uint32_t&) {}
