/*
 * A wrapper signal for broadcasts, tied to no socket (number 0) and told apart by its BMId.
 */
#include "RemoteBroadcastMessageSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteBroadcastMessageSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "RemoteBroadcastMessageSig")

RemoteBroadcastMessageSig::RemoteBroadcastMessageSig(uint8_t broadcastId)
    : RemoteWrapperSig(BROADCAST, 0), BMId(broadcastId)
{
}
