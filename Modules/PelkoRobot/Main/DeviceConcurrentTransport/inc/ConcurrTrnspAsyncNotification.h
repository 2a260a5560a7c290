#pragma once

#include "SigBase.h"
#include "TransportPosState.h"

#include <cstdint>

class SigConsumer;

// The concurrent transport's position signal. Built from a receiver (its process and the object there)
// it registers that receiver for every change of the transport's position; built from a position it
// tells a receiver the new position. Only the thread that holds it touches it.
class ConcurrTrnspAsyncNotification : public SigBase
{
    TYPED_OBJECT(ConcurrTrnspAsyncNotification)

public:
    ConcurrTrnspAsyncNotification();
    ConcurrTrnspAsyncNotification(int32_t receiverPid, SigConsumer* receiver);
    explicit ConcurrTrnspAsyncNotification(const TransportPosState& position);
    ~ConcurrTrnspAsyncNotification() override;

    int32_t ReceiverPID = -1;
    SigConsumer* Receiver = nullptr;
    TransportPosState Position;
};

// Registers the receiver in process receiverPid for the transport's position changes; there is no
// unregistration. Any thread.
void registerPositionReceiver(int32_t receiverPid, SigConsumer* receiver);
