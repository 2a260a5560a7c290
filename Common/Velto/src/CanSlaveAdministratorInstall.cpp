// The CAN-slave administration's one plug into the static core: its maker fills the slot before main
// runs, so the static core adds the process "CanSlaveAdmin" in its first init phase.
#include "CanSlaveAdministrator.h"
#include "CanSlaveAdministratorMaker.h"
#include "ServiceSlot.h"

namespace
{
class AdministratorMaker : public CanSlaveAdministratorMaker
{
public:
    AppProcess* create() override { return new CanSlaveAdministrator; }
};

AdministratorMaker administratorMaker;
const ServiceSlot<CanSlaveAdministratorMaker>::Registrar administratorRegistrar(administratorMaker);
} // namespace
