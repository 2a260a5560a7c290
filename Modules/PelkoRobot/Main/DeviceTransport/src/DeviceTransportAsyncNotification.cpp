/*
 * Defines one signal for both directions: built from a pid and receiver, it asks the transport to
 * add a subscriber; built from a DTSR, it brings that record to a subscriber.
 */
#include "DeviceTransportAsyncNotification.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(DeviceTransportAsyncNotification, SigBase, SignalType::KIND_SIGNAL,
                    "DeviceTransportAsyncNotification", &newTypedObject<DeviceTransportAsyncNotification>)

DeviceTransportAsyncNotification::DeviceTransportAsyncNotification() = default;

DeviceTransportAsyncNotification::DeviceTransportAsyncNotification(int32_t pid, SigConsumer* receiver)
    : subscriberPid(pid), subscriberReceiver(receiver)
{
    record.UJTID = 1;
}

DeviceTransportAsyncNotification::DeviceTransportAsyncNotification(const DTSR& record) : record(record) {}

DeviceTransportAsyncNotification::~DeviceTransportAsyncNotification() = default;
