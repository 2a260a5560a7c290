#pragma once

#include <cstdint>
#include <string>

class InitSignal;

// One fraction collector as a member of the fraction-collector cluster: its activity, name, usage as
// recovery collector, master or slave of the cluster, its member number and the remote service it is
// reached by. A plain record of the thread that holds it.
class FractionCollector
{
public:
    static constexpr int32_t INACTIVE = 0;
    static constexpr int32_t ACTIVE = 1;
    static constexpr int32_t UNKNOWN = 2;
    static constexpr uint16_t USAGE_RECOVERY = 1u << 0;
    static constexpr uint16_t USAGE_MASTER = 1u << 1;
    static constexpr uint16_t USAGE_SLAVE = 1u << 2;

    explicit FractionCollector(const std::string& name = "") : name(name) {}

    // Called by the cluster's init handlers before they look up their processes and before the cluster
    // registers its remote service; nothing to do for a plain collector.
    void initPidsHook(InitSignal* signal);
    void initServiceHook(InitSignal* signal);

    // "   <name>\n      used as" and the usage, the recovery mark, the activity and, once set, the
    // remote service id.
    std::string toString() const;

    void setActivityState(int32_t state) { activityState = state; }
    void setMemberNumber(int32_t number) { memberNumber = number; }
    void setUsageFlags(uint16_t flags) { usageFlags = flags; }
    void setRemoteServiceId(uint16_t rsid);
    // Whether any bit of the mask is set in the usage flags.
    bool hasUsageFlag(int32_t mask) const { return (usageFlags & mask) != 0; }

    int32_t getActivityState() const { return activityState; }
    const std::string& getName() const { return name; }

private:
    int32_t activityState = UNKNOWN;
    std::string name;
    uint16_t usageFlags = 0;
    int32_t memberNumber = 0;
    uint16_t remoteServiceId = 0;
    uint8_t remoteServiceIdSet = 0;
};
