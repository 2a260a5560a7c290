#include "FileSystemUSBFolder.h"

#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

namespace
{
constexpr size_t USB_FOLDER_LENGTH = 8;

// The running cores' folders, each with the blocks that have it.
typedef std::map<std::string, std::set<int32_t>> RunningFolders;

struct Claim
{
    std::string name;
    // The blocks that use the name; it is free again once none of them runs.
    std::set<int32_t> blocks;
};

struct Claims
{
    std::mutex lock;
    // Long core folders to their USB folders.
    std::map<std::string, Claim> byFolder;
};

// Never destroyed: files may still be used by static objects at program exit.
Claims& claims()
{
    static Claims* state = new Claims();
    return *state;
}

RunningFolders runningFolders()
{
    RunningFolders folders;
    for (int32_t block : OSUtil::GetBlockList())
        if (OSUtil::HasBlockInfo(block))
            folders[std::string(OSUtil::GetBlockInfo(block).directory)].insert(block);
    return folders;
}

// The cut shortened so that "~n" fits into the folder length.
std::string numbered(const std::string& cut, unsigned n)
{
    const std::string suffix = "~" + std::to_string(n);
    return cut.substr(0, USB_FOLDER_LENGTH - std::min(suffix.size(), USB_FOLDER_LENGTH)) + suffix;
}

// Whether a block of the claim still runs with its folder.
bool stillHeld(const Claim& claim, const std::set<int32_t>& blocks)
{
    return std::any_of(claim.blocks.begin(), claim.blocks.end(),
                       [&blocks](int32_t block) { return blocks.count(block) != 0; });
}
}  // namespace

std::string FileSystemUSBFolder::Name(const std::string& directory)
{
    if (directory.size() <= USB_FOLDER_LENGTH)
        return directory;
    Claims& state = claims();
    std::lock_guard<std::mutex> guard(state.lock);
    RunningFolders running = runningFolders();
    // The caller's core runs, even if the table has not listed its block yet.
    running[directory].insert(OSUtil::GetCurrentBlock());

    // A name is free again when its cores have ended, and yields to a core whose own folder it is.
    std::set<std::string> taken;
    for (const auto& [folder, blocks] : running)
        if (folder.size() <= USB_FOLDER_LENGTH)
            taken.insert(folder);
    for (auto claim = state.byFolder.begin(); claim != state.byFolder.end();)
    {
        auto holders = running.find(claim->first);
        if (holders == running.end() || !stillHeld(claim->second, holders->second) ||
            taken.count(claim->second.name) != 0)
        {
            claim = state.byFolder.erase(claim);
            continue;
        }
        claim->second.blocks = holders->second;
        taken.insert(claim->second.name);
        ++claim;
    }
    auto known = state.byFolder.find(directory);
    if (known != state.byFolder.end())
        return known->second.name;

    // Every running core of the group that has no name yet gets one, in byte order of the folders.
    const std::string cut = directory.substr(0, USB_FOLDER_LENGTH);
    unsigned n = 0;
    for (const auto& [folder, blocks] : running)
    {
        if (folder.size() <= USB_FOLDER_LENGTH || folder.compare(0, USB_FOLDER_LENGTH, cut) != 0 ||
            state.byFolder.count(folder) != 0)
            continue;
        std::string name = cut;
        while (taken.count(name) != 0)
            name = numbered(cut, ++n);
        taken.insert(name);
        state.byFolder[folder] = Claim{name, blocks};
    }
    return state.byFolder[directory].name;
}
