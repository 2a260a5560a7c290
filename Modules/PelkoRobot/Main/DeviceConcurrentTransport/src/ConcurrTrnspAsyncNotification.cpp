/*
 * Serves two purposes with one signal type: registering a receiver with the transport device, and
 * carrying a position.
 */
#include "ConcurrTrnspAsyncNotification.h"

#include "DeviceConcurrentTransport.h"

ConcurrTrnspAsyncNotification::ConcurrTrnspAsyncNotification() = default;

ConcurrTrnspAsyncNotification::ConcurrTrnspAsyncNotification(int32_t receiverPid, SigConsumer* receiver)
    : ReceiverPID(receiverPid), Receiver(receiver)
{
}

ConcurrTrnspAsyncNotification::ConcurrTrnspAsyncNotification(const TransportPosState& position) : Position(position) {}

ConcurrTrnspAsyncNotification::~ConcurrTrnspAsyncNotification() = default;

void registerPositionReceiver(int32_t receiverPid, SigConsumer* receiver)
{
    DeviceConcurrentTransport& device = DeviceConcurrentTransport::instance();
    // Created on the heap and not touched here after Send(); the consumer must be set first, so
    // that the signal reaches the device.
    auto* registration = new ConcurrTrnspAsyncNotification(receiverPid, receiver);
    registration->setConsumer(&device);
    registration->Send(device.getHostPid());
}
