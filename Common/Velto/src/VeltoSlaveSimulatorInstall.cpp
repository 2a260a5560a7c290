// The slave simulator's plug into the core management's slave commands: its service fills the slot
// before main runs.
#include "ServiceSlot.h"
#include "SlaveSimulatorService.h"
#include "VeltoSlaveSimulator.h"

namespace
{
class VeltoSlaveSimulators : public SlaveSimulatorService
{
public:
    bool IsRunning(const std::string& idText) override
    {
        return VeltoFindSlaveSimulator(VeltoUniqueIdFromText(idText)) != -1;
    }
    void Start(const std::string& idText) override { VeltoStartSlave(idText); }
    void Stop(const std::string& idText) override { VeltoStopSlave(idText); }
};

VeltoSlaveSimulators veltoSlaveSimulators;
const ServiceSlot<SlaveSimulatorService>::Registrar veltoSlaveSimulatorsRegistrar(veltoSlaveSimulators);
} // namespace
