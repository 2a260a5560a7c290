#include "ProcessListing.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "Console.h"
#include "OSUtilProcessInfo.h"

namespace
{
std::string hex8(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(value));
    return text;
}
}  // namespace

std::string ProcessListing::BlockLine(int32_t block)
{
    return "Block id=" + hex8(block) + "\n";
}

std::string ProcessListing::ProcessLine(const std::string& name, int32_t pid)
{
    std::string padded = name;
    if (padded.size() < 22)
        padded.append(22 - padded.size(), '.');
    return " " + padded + "." + hex8(pid) + " (=" + std::to_string(pid) + ")\n";
}

std::string ProcessListing::PrintText(const std::string& listing, const std::string& marker, bool allBlocks)
{
    std::string out = "process list\n";
    bool printing = true;
    bool firstLine = true;
    int inBlock = 0;
    int total = 0;
    std::istringstream lines(listing);
    std::string line;
    char text[64];
    while (std::getline(lines, line))
    {
        if (line.empty())
            continue;
        if (line.find("Block id") != std::string::npos)
        {
            if (!firstLine && printing)
            {
                std::snprintf(text, sizeof text, "Total %d processes in block\n", inBlock);
                out += text;
            }
            printing = line.find(marker) != std::string::npos;
            if (printing)
                out += "================================\n " + line + "\n process-name         PID\n"
                       "--------------------------------\n";
            inBlock = 0;
        }
        else if (printing)
        {
            out += line + "\n";
            if (line.find(".0x") != std::string::npos)
            {
                ++inBlock;
                ++total;
            }
        }
        firstLine = false;
    }
    if (printing)
    {
        std::snprintf(text, sizeof text, "Total %d processes in block\n", inBlock);
        out += text;
    }
    if (allBlocks)
    {
        std::snprintf(text, sizeof text, "Total %d processes\n", total);
        out += text;
    }
    return out;
}

const std::string& OSUtil::GetProcessListText(int32_t block)
{
    static std::string text;
    std::vector<int32_t> listed = block == 0 ? GetBlockList() : std::vector<int32_t>{block};
    text = "\n";
    for (int32_t each : listed)
    {
        std::map<std::string, int32_t> processes;
        for (const tProcessEntry& entry : GetProcessEntries())
            if (entry.block == each)
                processes.emplace(entry.name, entry.pid);
        text += ProcessListing::BlockLine(each);
        for (const auto& [name, pid] : processes)
            text += ProcessListing::ProcessLine(name, pid);
    }
    return text;
}

void OSUtil::PrintProcessList(bool onlyOwnBlock)
{
    std::string marker = onlyOwnBlock ? hex8(GetCurrentBlock()) : "0x";
    consolePrint(ProcessListing::PrintText(GetProcessListText(0), marker, !onlyOwnBlock).c_str());
}

void OSUtil::PrintNotTerminatedProcesses()
{
    for (const tProcessEntry& entry : GetProcessEntries())
        if (entry.pid != MAIN_THREAD_PID)
            consolePrint(("E R R O R: Kernora Process not terminated -> " + entry.name + "    pid=" + hex8(entry.pid) +
                          " (block=" + hex8(entry.block) + ")\n")
                             .c_str());
}
