#pragma once

#include "BedDevice.h"

class BedControlNotificationSig;
class FractionConfigFeedBack;

// The bed configuration manager: the device of the bed configuration's actions. It takes the bed
// control's notifications and the fraction collector's feedback.
// The one instance is made on first use; it runs on the thread of its host.
class DeviceBedConfigMgr : public BedDevice
{
public:
    static DeviceBedConfigMgr* getInstance();

    // Traces the notification and deletes it.
    void handleNotification(BedControlNotificationSig* signal);
    using OpSeqDeviceGeneric::sigHandler;
    void sigHandler(FractionConfigFeedBack* signal);

private:
    DeviceBedConfigMgr();
};
