#pragma once

#include "BedDevice.h"
#include "BedFunctionalLocations.h"

#include <cstdint>

class BedControlNotificationSig;
class FractionConfigFeedBack;
class ODF_LocationAddress;
struct VesselStateInfo;

// The bed configuration manager: the device of the bed configuration's actions. It takes the bed
// control's notifications and the fraction collector's feedback. Without a bed configuration it knows no
// location: a vessel query finishes with RE_INVALID_HWLOCATION, the functional locations are unset.
// The one instance is made on first use; it runs on the thread of its host.
class DeviceBedConfigMgr : public BedDevice
{
public:
    static DeviceBedConfigMgr* getInstance();
    static constexpr int32_t RE_INVALID_HWLOCATION = 99007;

    const BedFunctionalLocations& functionalLocations() const { return locations; }
    // 0 with the vessel state of the location when the bed has it, else RE_INVALID_HWLOCATION.
    int32_t DirectQuery_VesselState(const ODF_LocationAddress& location, VesselStateInfo& state) const;

    // Traces the notification and deletes it.
    void handleNotification(BedControlNotificationSig* signal);
    using OpSeqDeviceGeneric::sigHandler;
    void sigHandler(FractionConfigFeedBack* signal);

protected:
    // A vessel query is answered from the configuration; every other action is refused.
    void doAction(uint32_t channel, bool abortRequested) override;

private:
    DeviceBedConfigMgr();

    BedFunctionalLocations locations;
};
