// The program's hosted bus-slave cores: a slave that announces itself in its resident firmware is
// hosted in a core of its own, and so are the solvent and valve module, the universal valve, the
// connector's cluster valve, the interface box, the fraction box, the active splitter and the column
// thermostat.
#include "ActiveSplitterCoreFactory.h"
#include "CoreFactories.h"
#include "DQNValveCoreFactory.h"
#include "FennoCoreFactory.h"
#include "FractionBoxCoreFactory.h"
#include "ModuleMaster.h"
#include "TorvilanCoreFactory.h"
#include "UniversalValveCoreFactory.h"
#include "YevCoreFactory.h"

namespace
{
struct SimulatedSlaveHosts
{
    SimulatedSlaveHosts()
    {
        installSimulatedHost("PxxxxK-R", &createResidentCoreFactory);
        installSimulatedHost("P5107K", &createTorvilanCoreFactory);
        installSimulatedHost("P5108K", &createUniversalValveCoreFactory);
        installSimulatedHost("P5101K", &createDQNValveCoreFactory);
        installSimulatedHost("P5109K", &createYevCoreFactory);
        installSimulatedHost("P5112K", &createFractionBoxCoreFactory);
        installSimulatedHost("P5113K", &createActiveSplitterCoreFactory);
        installSimulatedHost("P5111K", &createFennoCoreFactoryB);
        installSimulatedHost("P5110K", &createFennoCoreFactoryA);
    }
};

const SimulatedSlaveHosts simulatedSlaveHosts;
}  // namespace
