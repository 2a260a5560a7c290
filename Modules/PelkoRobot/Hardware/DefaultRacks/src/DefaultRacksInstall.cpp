// The default racks of the static main, installed in its slot.
#include "DefaultRackDefinitions.h"
#include "RackDefinitionService.h"
#include "ServiceSlot.h"

namespace
{
class DefaultRacks final : public RackDefinitionService
{
public:
    void registerDefaultRacks() override { buildDefaultRackDefinitions(); }
};

DefaultRacks defaultRacks;
const ServiceSlot<RackDefinitionService>::Registrar defaultRacksRegistrar(defaultRacks);
}  // namespace
