#include "EETagDriverProxyRegSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(EETagDriverProxyRegSig, SigBase, SignalType::KIND_SIGNAL, "EETagDriverProxyRegSig")

EETagDriverProxyRegSig::EETagDriverProxyRegSig(int32_t block, int32_t slavePid, int32_t command)
    : block(block), slavePid(slavePid), command(command)
{
}

EETagDriverProxyRegSig::~EETagDriverProxyRegSig() = default;
