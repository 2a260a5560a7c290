// The object definitions of the running PelkoHost seen by a controller on loopback:
// - a definition in pieces: "ODF:NEW", three "ODF:ADDJSON" and "ODF:CLOSE" of one plate (the same name
//   each time, replaced), each command answered before the next; the time of the five;
// - "LIST ODF:OBJECTDATA" over 500 plates in "user": the time until the last part of the listing has
//   come, the bytes of the listing, and the growth of the program's peak resident memory over its
//   resident memory before the first listing (kiB).
#include <benchmark/benchmark.h>

#include "ODF_BuiltInPlates.h"
#include "RunningHost.h"
#include "TestFolder.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int PLATES = 500;

// The definition text of the 96-well plate under the name, in four pieces.
std::vector<std::string> pieces(const std::string& name)
{
    const std::string text = "{\".keys\": {\"namekey\": \"" + name + "\", \"typename\": \"sbsplate\"}, " +
                             std::string(ODF_BuiltInPlates().front().definition).substr(1);
    const size_t size = (text.size() + 3) / 4;
    std::vector<std::string> parts;
    for (size_t at = 0; at < text.size(); at += size)
        parts.push_back(text.substr(at, size));
    return parts;
}

bool define(HostController& controller, uint16_t input, const std::vector<std::string>& parts)
{
    bool accepted = controller.Ask(input, "ODF:NEW \"user\",'" + parts[0] + "'").rfind("RA 00000", 0) == 0;
    for (size_t each = 1; each < parts.size(); ++each)
        accepted = controller.Ask(input, "ODF:ADDJSON '" + parts[each] + "'").rfind("RA 00000", 0) == 0 && accepted;
    return controller.Ask(input, "ODF:CLOSE").rfind("RA 00000", 0) == 0 && accepted;
}

// The program started by this process: its pid, from the parent field of /proc/<pid>/stat.
int childPid()
{
    DIR* folder = opendir("/proc");
    int found = 0;
    for (dirent* entry = readdir(folder); entry != nullptr && found == 0; entry = readdir(folder))
    {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(PelkoHost)") == std::string::npos)
            continue;
        int parent = 0;
        if (std::sscanf(line.c_str() + line.rfind(')') + 2, "%*c %d", &parent) == 1 && parent == getpid())
            found = std::atoi(entry->d_name);
    }
    closedir(folder);
    return found;
}

// A field of /proc/<pid>/status in kiB ("VmRSS", "VmHWM").
long statusKiB(int pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return 0;
}

void DefinitionInPieces(benchmark::State& state)
{
    TestFolder root("ObjectDefinitionHostBench");
    RunningHost host(root, 119);
    HostController controller(host);
    const uint16_t input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    const std::vector<std::string> parts = pieces("Bench");
    for (auto _ : state)
        if (!define(controller, input, parts))
        {
            state.SkipWithError("a command was refused");
            break;
        }
}
BENCHMARK(DefinitionInPieces)->UseRealTime()->Unit(benchmark::kMillisecond);

void ListObjectDataOf500Plates(benchmark::State& state)
{
    TestFolder root("ObjectDefinitionHostBench");
    RunningHost host(root, 119);
    HostController controller(host);
    const uint16_t input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    const uint16_t list = controller.Open(RunningHost::FIRST_CORE_TYPE, "LI");
    for (int plate = 0; plate < PLATES; ++plate)
        if (!define(controller, input, pieces("P" + std::to_string(1000 + plate))))
        {
            state.SkipWithError("a definition was refused");
            return;
        }
    const int pid = childPid();
    const long before = statusKiB(pid, "VmRSS");
    size_t bytes = 0;
    for (auto _ : state)
    {
        bytes = 0;
        controller.Send(TavokGrant(list));
        controller.SendUnit(input, "LIST \"ODF:OBJECTDATA\"");
        for (std::string unit = controller.Answer(); !unit.empty(); unit = controller.Answer())
        {
            if (static_cast<uint16_t>(static_cast<uint8_t>(unit[2]) << 8 | static_cast<uint8_t>(unit[3])) != list)
                continue;
            bytes += unit.size() - 4;
            if (unit.compare(4, 3, "LIX") == 0)
                break;
            controller.Send(TavokGrant(list));
        }
    }
    state.counters["listing_bytes"] = static_cast<double>(bytes);
    state.counters["peak_growth_kiB"] = static_cast<double>(statusKiB(pid, "VmHWM") - before);
}
BENCHMARK(ListObjectDataOf500Plates)->UseRealTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
