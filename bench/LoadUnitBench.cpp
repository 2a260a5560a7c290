// An update image streamed through the "LD" unit of the running PelkoHost by a controller on loopback:
// one FILE section of 1 MiB in pieces of 1024 bytes, each piece sent once the module has granted the
// one before, that is once the firmware-update process has parsed it. Bytes per second of the whole way
// (controller, the program's protocol and unit, the updater, the file on the FLASH drive).
// A slave on the command line is hosted in a core of its own on the bus of the bench's hub; its "LD"
// unit takes a main firmware of 8 KiB, which the core's slave updater writes in 8-byte groups through
// the core's proxy and the program's bus router to the simulated slave (the router delivers the frames
// of a slave it hosts itself; each write takes the slave a millisecond). Writes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <unistd.h>

namespace
{
constexpr size_t PIECE_SIZE = 1024;
constexpr size_t FILE_SIZE = 1024 * 1024;
// No output buffers, ten input buffers of 1024 bytes.
constexpr char LOAD_BUFFERS[] = "\x00\x00\x00\x0A\x04\x00";

// Sends image to the "LD" unit in pieces, each once the one before is granted; false when a grant
// does not come.
bool StreamImage(HostController& controller, uint16_t load, const std::string& image)
{
    const std::string grant = TavokGrant(load);
    for (size_t at = 0; at < image.size(); at += PIECE_SIZE)
    {
        controller.Send(TavokUnit(load, image.substr(at, PIECE_SIZE)));
        if (!controller.WaitFor(grant))
            return false;
    }
    return true;
}

void FileSectionThroughTheLoadUnit(benchmark::State& state)
{
    TestFolder root("LoadUnitBench");
    RunningHost host(root, 191);
    HostController controller(host);
    const uint16_t commands = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    const uint16_t load = controller.Open(RunningHost::FIRST_CORE_TYPE, "LD", LOAD_BUFFERS);
    if (!host.Ready() || commands == HostController::REFUSED || load == HostController::REFUSED)
    {
        state.SkipWithError("the program or its units did not start");
        return;
    }
    const std::string image = "#FILE,FILENAME=bench.bin,FILELENGTH=" + std::to_string(FILE_SIZE) + "#" +
                              std::string(FILE_SIZE, 'x') + "#END#";
    for (auto _ : state)
        if (!StreamImage(controller, load, image))
        {
            state.SkipWithError("a piece was not confirmed");
            return;
        }
    const std::string written = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/bench.bin";
    if (controller.Ask(commands, "LOAD:STAT?") != "RA 00000 LOAD:STAT 0,0" ||
        std::filesystem::file_size(written) != FILE_SIZE)
        state.SkipWithError("the image was not loaded");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(FileSectionThroughTheLoadUnit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void SlaveUpdateWritesOfAHostedSlave(benchmark::State& state)
{
    constexpr char SLAVE_TYPE[] = "P5107K-R";
    constexpr size_t FIRMWARE_SIZE = 8 * 1024;
    const std::string pipe = "LoadUnitBench-" + std::to_string(getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("LoadUnitBenchSlave");
    // The slave shares the program's serial number, so that the controller reaches its core.
    RunningHost host(root, 213, {"/PIPE", pipe, "/SLAVE", std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL});
    const bool hosted = host.Program().WaitForErrorText(std::string("INIT: (6) send to ") + SLAVE_TYPE + "_");
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    const uint16_t load = controller.Open(SLAVE_TYPE, "LD", LOAD_BUFFERS);
    if (!host.Ready() || !hosted || commands == HostController::REFUSED || load == HostController::REFUSED)
    {
        state.SkipWithError("the program, the slave's core or its units did not start");
        StopHub(hub);
        return;
    }
    // Written, not erased; the signature makes the updater report the end of the payload.
    const std::string image =
        "#MAIN,TYPE=P5107K,START=0,LEN=2000,REV=B.02.00,BLDN=0042,WRITE,SIGNATURE#" + std::string(FIRMWARE_SIZE, 'x');
    for (auto _ : state)
    {
        if (!StreamImage(controller, load, image))
        {
            state.SkipWithError("a piece was not confirmed");
            StopHub(hub);
            return;
        }
        if (!WaitUntil([&] { return controller.Ask(commands, "LOAD:STAT?") == "RA 00000 LOAD:STAT 0,0"; }))
        {
            state.SkipWithError("the firmware was not written");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FIRMWARE_SIZE / 8));
    StopHub(hub);
}
BENCHMARK(SlaveUpdateWritesOfAHostedSlave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
