#pragma once

#include <string>

class VersionInfoImplementationSlaveSimple;

// The version information of hosted slaves that learn their values from their slave over the bus.
// Slot: ServiceSlot<SlaveVersionInfoService>; filled by the instrument bus. Called on the thread of the
// hosted core's manager (create) or by the core's processes.
class SlaveVersionInfoService
{
public:
    // A new implementation for the calling block's slave of that type and serial; the caller owns it.
    virtual VersionInfoImplementationSlaveSimple* create(bool resident, const std::string& type,
                                                         const std::string& serial) = 0;
    // Tells the slave of an implementation that this service made the identity of its host.
    virtual void setHostId(VersionInfoImplementationSlaveSimple& implementation, const std::string& type,
                           const std::string& serial) = 0;

protected:
    ~SlaveVersionInfoService() = default;
};
