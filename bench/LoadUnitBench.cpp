// An update image streamed through the "LD" unit of the running PelkoHost by a controller on loopback:
// one FILE section of 1 MiB in pieces of 1024 bytes, each piece sent once the module has granted the
// one before, that is once the firmware-update process has parsed it. Bytes per second of the whole way
// (controller, the program's protocol and unit, the updater, the file on the FLASH drive).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "RunningHost.h"
#include "TestFolder.h"

namespace
{
constexpr size_t PIECE_SIZE = 1024;
constexpr size_t FILE_SIZE = 1024 * 1024;

void FileSectionThroughTheLoadUnit(benchmark::State& state)
{
    TestFolder root("LoadUnitBench");
    RunningHost host(root, 191);
    HostController controller(host);
    const uint16_t commands = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    // No output buffers, ten input buffers of 1024 bytes.
    static constexpr char LOAD_BUFFERS[] = "\x00\x00\x00\x0A\x04\x00";
    const uint16_t load = controller.Open(RunningHost::FIRST_CORE_TYPE, "LD", LOAD_BUFFERS);
    if (!host.Ready() || commands == HostController::REFUSED || load == HostController::REFUSED)
    {
        state.SkipWithError("the program or its units did not start");
        return;
    }
    const std::string image = "#FILE,FILENAME=bench.bin,FILELENGTH=" + std::to_string(FILE_SIZE) + "#" +
                              std::string(FILE_SIZE, 'x') + "#END#";
    const std::string grant = TavokGrant(load);
    for (auto _ : state)
    {
        for (size_t at = 0; at < image.size(); at += PIECE_SIZE)
        {
            controller.Send(TavokUnit(load, image.substr(at, PIECE_SIZE)));
            if (!controller.WaitFor(grant))
            {
                state.SkipWithError("a piece was not confirmed");
                return;
            }
        }
    }
    const std::string written = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/bench.bin";
    if (controller.Ask(commands, "LOAD:STAT?") != "RA 00000 LOAD:STAT 0,0" ||
        std::filesystem::file_size(written) != FILE_SIZE)
        state.SkipWithError("the image was not loaded");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(FileSectionThroughTheLoadUnit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
