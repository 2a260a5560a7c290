#pragma once

#include "DTSR.h"
#include "SigBase.h"

#include <cstdint>

class SigConsumer;

// The transport's subscription and notification signal. Built from a subscriber (its process and the
// receiver there) it asks the transport to notify that receiver of every finished job; built from a
// status record it tells a subscriber how a job ended. Only the thread that holds it touches it.
class DeviceTransportAsyncNotification : public SigBase
{
    TYPED_OBJECT(DeviceTransportAsyncNotification)

public:
    DeviceTransportAsyncNotification();
    // A subscription: the record holds UJTID 1 and nothing else.
    DeviceTransportAsyncNotification(int32_t pid, SigConsumer* receiver);
    // A notification: no subscriber.
    explicit DeviceTransportAsyncNotification(const DTSR& record);
    ~DeviceTransportAsyncNotification() override;

    int32_t subscriberPid = -1;
    SigConsumer* subscriberReceiver = nullptr;
    DTSR record;
};
