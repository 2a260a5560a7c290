#pragma once

#include <cstdint>
#include <string>

// One member of a cluster of fraction collectors: its module's name, its activity, how it is used
// (recovery collector, master or slave of the cluster), its member number and the remote-service socket
// through which it is reached (0 for the own record). Owned by whoever holds it.
class FractionCollector
{
public:
    static constexpr int32_t INACTIVE = 0;
    static constexpr int32_t ACTIVE = 1;
    static constexpr int32_t UNKNOWN = 2;
    static constexpr uint16_t RECOVERY_FC = 0x1;
    static constexpr uint16_t CLUSTER_MASTER = 0x2;
    static constexpr uint16_t CLUSTER_SLAVE = 0x4;
    static constexpr int32_t RECOVERY_ON_TRIGGER = 415;
    static constexpr int32_t RECOVERY_OFF_TRIGGER = 416;

    // Activity unknown.
    FractionCollector(const std::string& name, int32_t memberNumber, uint16_t usageFlags, uint16_t rsId);
    virtual ~FractionCollector();

    // The recovery flag sends its event-controller trigger first.
    void addUsageFlag(uint16_t flag);
    void clearUsageFlag(uint16_t flag);
    bool hasUsageFlag(uint16_t flag) const { return (usageFlags & flag) != 0; }
    void setActivity(int32_t value) { activity = value; }
    void setMemberNumber(int32_t number) { memberNumber = number; }
    int32_t getActivity() const { return activity; }
    int32_t getMemberNumber() const { return memberNumber; }
    uint16_t getUsageFlags() const { return usageFlags; }
    const std::string& getName() const { return name; }
    void setName(const std::string& newName) { name = newName; }
    uint16_t getRSId() const { return rsId; }
    // "   name\n      used as" the role, the recovery use and the activity.
    std::string toString() const;

private:
    int32_t activity = UNKNOWN;
    std::string name;
    uint16_t usageFlags;
    int32_t memberNumber;
    uint16_t rsId;
};
