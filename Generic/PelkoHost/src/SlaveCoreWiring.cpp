// The program's hosted bus-slave cores: a slave that announces itself in its resident firmware is
// hosted in a core of its own, and so is the solvent and valve module.
#include "CoreFactories.h"
#include "DQNValveCoreFactory.h"
#include "ModuleMaster.h"
#include "TorvilanCoreFactory.h"

namespace
{
struct SimulatedSlaveHosts
{
    SimulatedSlaveHosts()
    {
        installSimulatedHost("PxxxxK-R", &createResidentCoreFactory);
        installSimulatedHost("P5107K", &createTorvilanCoreFactory);
        installSimulatedHost("P5101K", &createDQNValveCoreFactory);
    }
};

const SimulatedSlaveHosts simulatedSlaveHosts;
}  // namespace
