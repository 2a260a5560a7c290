// The bus slaves' version information: fills the slot through which the version information of the
// cores makes it for hosted bus slaves.
#include "ServiceSlot.h"
#include "SlaveVersionInfoService.h"
#include "VersionInfoImplementationSlaves.h"

namespace
{
class SlaveVersionInfo final : public SlaveVersionInfoService
{
public:
    VersionInfoImplementationSlaveSimple* create(bool resident, const std::string& type,
                                                 const std::string& serial) override
    {
        return new VersionInfoImplementationSlaves(resident, type, serial);
    }
    void setHostId(VersionInfoImplementationSlaveSimple& implementation, const std::string& type,
                   const std::string& serial) override
    {
        static_cast<VersionInfoImplementationSlaves&>(implementation).SetHostID(type, serial);
    }
};

SlaveVersionInfo slaveVersionInfo;
const ServiceSlot<SlaveVersionInfoService>::Registrar slaveVersionInfoRegistrar(slaveVersionInfo);
}  // namespace
