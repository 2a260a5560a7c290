// The program's FPGA service: the static core gets this module's simulated FPGA.
#include "FpgaService.h"
#include "ServiceSlot.h"
#include "SimulFpga.h"
#include "StaticCoreMain.h"

#include <memory>

namespace
{
// The core owns the simulated FPGA and ends it with itself, so that nothing is left to remove.
class ModuleFpgaService final : public FpgaService
{
public:
    void install(StaticCoreMain& core) override { (void)core.setSimulFPGA(std::make_unique<SimulFpga>()); }
    void remove() override {}
};

ModuleFpgaService fpgaService;
const ServiceSlot<FpgaService>::Registrar fpgaRegistrar(fpgaService);
}  // namespace
