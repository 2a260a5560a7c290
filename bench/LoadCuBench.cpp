// The "LD" unit of a core in process: the bench's thread plays the command protocol and hands the unit
// an update image in buffers of 1024 bytes, each once the one before was confirmed, that is once the
// updater behind the unit has parsed it.
// - In the module's own core the firmware-update process writes one FILE section of 1 MiB to the FLASH
//   drive: bytes per second of unit, updater and file.
// - In a hosted slave core the slave updater erases and writes the slave's main firmware through a
//   stand-in for the core's proxy that answers every message of group 7 at once: slave-update writes
//   (8 bytes each) per second.
#include <benchmark/benchmark.h>

#include "CanSlaveAppSig.h"
#include "CanSlaveUpdater.h"
#include "CoreConfiguration.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "LoadCuProcess.h"
#include "LoadUnitTestCore.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "VeltoBibop.h"
#include "VersionInfo.h"
#include "VersionInfoImplementationSlaveSimple.h"
#include "WaitUntil.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr int32_t TAVOK_PID = 0x10000742;
constexpr uint32_t SOCKET = 0x201;
constexpr size_t PIECE_SIZE = 1024;
constexpr size_t FILE_SIZE = 1024 * 1024;
constexpr size_t FIRMWARE_SIZE = 64 * 1024;
constexpr uint8_t FLASH_PROGRAMMING_GROUP = 7;

// A core with a parser and the LOAD unit; the thread that makes it is the core's protocol process "Tavok";
// "DynamicMiscBase" and "CanSlaveProxy" are stand-ins: the first drops the updater's reports, the second answers every
// group-7 message with status 0. A hosted slave core carries the version record of a slave (type "P5107K", target
// "XY1") whose resident firmware runs.
class LoadCore
{
public:
    explicit LoadCore(bool local) : block(OSUtil::CreateBlock("LoadCuBenchBlock", 0, "", true))
    {
        reports.onSignal = [](SigBase* signal) { signal->free(); };
        reportsPid = OSUtil::CreateProcess(&reports, "DynamicMiscBase", 8000, 20, block, 0);
        OSUtil::StartProcess(reportsPid);
        proxyProcess.onSignal = [this](SigBase* signal) {
            if (auto* message = signalCast<CanSlaveAppDataSig>(signal);
                message != nullptr && message->getGroup() == FLASH_PROGRAMMING_GROUP)
            {
                if (message->getCommand() == CanSlaveUpdater::COMMAND_ERASE)
                    ++erases;
                else
                    ++writes;
                OSUtil::Send(
                    new CanSlaveAppDataSig(FLASH_PROGRAMMING_GROUP, message->getCommand(), new uint8_t[1]{0}, 1),
                    signal->getSender());
            }
            signal->free();
        };
        RegisterExternalProcess("Tavok", TAVOK_PID, block);
        InBlock([&] {
            core = std::make_unique<CoreConfiguration>("LoadCuBenchCore");
            if (local)
                VersionInfo::Init(VersionInfo::CORE_MAIN);
            else
            {
                VersionInfo::AddImplementation(new VersionInfoImplementationSlaveSimple(true, "P5107K", "DEAAB12345"),
                                               6);
                VersionInfo::SetBoardInfo("TARGET=XY1");
            }
            StartLoadUnit(block, TAVOK_PID, proxy.pid, local, init, parser, unit);
        });
    }
    ~LoadCore()
    {
        unit.reset();
        parser.reset();
        InBlock([&] {
            if (VersionInfo::IsKnownBlock(block))
                delete VersionInfo::RemoveImplementation();
            init->free();
            core.reset();
        });
        (void)OSUtil::KillProcess(reportsPid);  // another process, no time limit: never false
        UnregisterExternalProcess(TAVOK_PID);
        OSUtil::KillBlock(block);
    }

    bool Open() { return OpenLoadUnit(*unit, SOCKET, static_cast<uint16_t>(PIECE_SIZE)); }
    // Hands the image to the unit piece by piece, each once the one before was confirmed.
    bool Stream(const std::string& image)
    {
        int32_t mark = 0;
        for (size_t at = 0; at < image.size(); at += PIECE_SIZE)
        {
            SendLoadData(*unit, SOCKET, image.data() + at, std::min(PIECE_SIZE, image.size() - at), ++mark);
            SignalHandle<TavokSig> confirmed = ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS);
            if (confirmed == nullptr || confirmed->getKind() != TavokSig::KIND_DONE || confirmed->getCid() != mark)
                return false;
        }
        return true;
    }

    std::atomic<int64_t> erases{0};
    std::atomic<int64_t> writes{0};

private:
    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("LoadCuBenchRunner", body, block);
        (void)WaitUntil([&] { return runner.Finished(); });
    }

    // The boot link of the bus device, which the module's own LOAD unit holds; the bench sends it nothing.
    VeltoBibop bibop{0};
    int32_t block;
    RecordingProcess reports;
    int32_t reportsPid = 0;
    RecordingProcess proxyProcess;
    ScopedProcess proxy{proxyProcess, "LoadCuBenchProxy"};
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<LoadCuProcess> unit;
};

// Opens the unit and streams image once per iteration; false, with the error given to state, when the
// unit is not opened or a piece is not confirmed.
bool StreamEachIteration(benchmark::State& state, LoadCore& core, const std::string& image)
{
    if (!core.Open())
    {
        state.SkipWithError("the unit was not opened");
        return false;
    }
    for (auto _ : state)
        if (!core.Stream(image))
        {
            state.SkipWithError("a piece was not confirmed");
            return false;
        }
    return true;
}

void FileSectionThroughTheLoadUnitInProcess(benchmark::State& state)
{
    FileSystemTestRoot root;
    LoadCore core(true);
    const std::string image = "#FILE,FILENAME=bench.bin,FILELENGTH=" + std::to_string(FILE_SIZE) + "#" +
                              std::string(FILE_SIZE, 'x') + "#END#";
    if (!StreamEachIteration(state, core, image))
        return;
    bool written = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Folder()))
        written = written || (entry.path().filename() == "bench.bin" && entry.file_size() == FILE_SIZE);
    if (!written)
        state.SkipWithError("the file was not written");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(FileSectionThroughTheLoadUnitInProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void SlaveUpdateWritesThroughTheLoadUnit(benchmark::State& state)
{
    FileSystemTestRoot root;
    LoadCore core(false);
    char length[16];
    (void)std::snprintf(length, sizeof length, "%zX", FIRMWARE_SIZE);
    const std::string image = std::string("#MAIN,TYPE=P5107K,START=0,LEN=") + length +
                              ",REV=B.02.00,BLDN=0042,ERASE,WRITE,SIGNATURE#" + std::string(FIRMWARE_SIZE, 'x');
    if (!StreamEachIteration(state, core, image))
        return;
    if (core.writes != static_cast<int64_t>(state.iterations() * FIRMWARE_SIZE / 8))
        state.SkipWithError("the firmware was not written");
    state.SetItemsProcessed(core.writes);
    state.counters["erases"] = static_cast<double>(core.erases);
}
BENCHMARK(SlaveUpdateWritesThroughTheLoadUnit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
