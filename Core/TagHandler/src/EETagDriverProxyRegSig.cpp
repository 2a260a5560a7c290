#include "EETagDriverProxyRegSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(EETagDriverProxyRegSig, SigBase, SignalType::KIND_SIGNAL, "EETagDriverProxyRegSig")

EETagDriverProxyRegSig::EETagDriverProxyRegSig(int32_t block, int32_t slavePid, int32_t command)
    : TagSlaveRegSig(block, slavePid, command)
{
}

EETagDriverProxyRegSig::~EETagDriverProxyRegSig() = default;
