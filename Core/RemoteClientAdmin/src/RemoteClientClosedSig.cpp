/*
 * Defines the signal that tells a client, by rsid, which of its connections is gone.
 */
#include "RemoteClientClosedSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteClientClosedSig, SigBase, SignalType::KIND_SIGNAL, "RemoteClientClosedSig")

RemoteClientClosedSig::RemoteClientClosedSig(const std::string& serviceName, uint16_t rsid)
    : serviceName(serviceName), rsid(rsid)
{
}
