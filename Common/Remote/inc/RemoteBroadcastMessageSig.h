#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The base of broadcast messages: a wrapper sent to every node under the kind BROADCAST. Its broadcast
// id (BMId) names the broadcast service; it goes in the message's header, not in the payload, which is
// the subclass's fields only. Only the process that holds the signal touches it.
class RemoteBroadcastMessageSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteBroadcastMessageSig)

public:
    explicit RemoteBroadcastMessageSig(uint8_t broadcastId);

    uint8_t BMId;
};
