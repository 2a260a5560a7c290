// The fraction collection's command set: the "FRACCOL_VOLUME" list lines of a bed of 1 to 6 trays of
// 384 positions each (the time grows linearly with the positions), and the dispatch of one system
// variable to the device.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceFractionCollection.h"
#include "FractionBedConfigurationSig.h"
#include "FractionCollectionCommands.h"
#include "FractionCollectionPosition.h"
#include "ParElemKinds.h"
#include "TotabSignal.h"

namespace
{
void VolumeList(benchmark::State& state)
{
    DeviceFractionCollection device;
    ODF_PlateGrid grid;
    grid.grid_idx = 1;
    grid.grid_num_points = ODF_Vector2I{24, 16};
    grid.volume = 200.0;
    for (int32_t tray = 1; tray <= state.range(0); ++tray)
        device.getPositions().processTrayConfigurationChanged(
            FractionBedConfigurationSig(15, grid, "Plate", tray, 1, FractionCollectionPosition::NORMAL_POS));
    for (auto _ : state)
    {
        std::vector<std::string> lines = device.volumeListLines();
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetComplexityN(state.range(0) * 384);
}
BENCHMARK(VolumeList)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void SystemVariableDispatch(benchmark::State& state)
{
    DeviceFractionCollection device;
    FractionCollectionCommands commands(device);
    TotabSignal command(19303);
    command.setArgList(std::make_unique<ParElemInt>(1, ParElem::DIR_INOUT, false, 1, false));
    for (auto _ : state)
    {
        commands.handleTotab(&command);
        benchmark::DoNotOptimize(command.getReplyCode());
    }
}
BENCHMARK(SystemVariableDispatch);
}  // namespace

BENCHMARK_MAIN();
