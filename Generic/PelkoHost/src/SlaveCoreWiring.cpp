// The program's hosted bus-slave cores: a slave that announces itself in its resident firmware is
// hosted in a core of its own.
#include "CoreFactories.h"
#include "ModuleMaster.h"

namespace
{
struct ResidentSlaveHost
{
    ResidentSlaveHost() { installSimulatedHost("PxxxxK-R", &createResidentCoreFactory); }
};

const ResidentSlaveHost residentSlaveHost;
}  // namespace
