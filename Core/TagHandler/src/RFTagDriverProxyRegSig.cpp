#include "RFTagDriverProxyRegSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RFTagDriverProxyRegSig, SigBase, SignalType::KIND_SIGNAL, "RFTagDriverProxyRegSig")

RFTagDriverProxyRegSig::RFTagDriverProxyRegSig(int32_t block, int32_t slavePid, int32_t command)
    : TagSlaveRegSig(block, slavePid, command)
{
}

RFTagDriverProxyRegSig::~RFTagDriverProxyRegSig() = default;
