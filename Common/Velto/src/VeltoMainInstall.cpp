// The bus main's one plug into the static core: its maker fills the bus main's slot before main runs,
// so the static core makes the bus object in its first init phase.
#include "ServiceSlot.h"
#include "VeltoMainMaker.h"
#include "VeltoNetwork.h"

namespace
{
class VeltoNetworkMaker : public VeltoMainMaker
{
public:
    std::unique_ptr<VeltoMain> create() override { return std::make_unique<VeltoNetwork>(); }
};

VeltoNetworkMaker veltoNetworkMaker;
const ServiceSlot<VeltoMainMaker>::Registrar veltoNetworkRegistrar(veltoNetworkMaker);
} // namespace
