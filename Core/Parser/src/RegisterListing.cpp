#include "RegisterListing.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "ListDeclaration.h"
#include "ListDeclarationSettingSignal.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TextHelper.h"

#include <mutex>

namespace
{
std::mutex blockMapLock;

// Guarded by blockMapLock.
BlockMap<int32_t>& listCuPids()
{
    static BlockMap<int32_t> map;
    return map;
}
}  // namespace

void ListCuBlockMap::insert(int32_t pid)
{
    std::lock_guard<std::mutex> guard(blockMapLock);
    listCuPids().Insert(OSUtil::GetBlockOfPid(pid), pid);
}

void ListCuBlockMap::remove(int32_t pid)
{
    // By the pid: the process may have ended already, and its block with it.
    std::lock_guard<std::mutex> guard(blockMapLock);
    BlockMap<int32_t>& map = listCuPids();
    for (int index = 0; index < BlockMap<int32_t>::SLOT_COUNT; ++index)
    {
        BlockMap<int32_t>::Slot& slot = map.SlotAt(index);
        if (slot.block != BlockMap<int32_t>::FREE_BLOCK && slot.value == pid)
        {
            slot.block = BlockMap<int32_t>::FREE_BLOCK;
            slot.value = 0;
            return;
        }
    }
    PANIC("Block not found");
}

int32_t ListCuBlockMap::find()
{
    std::lock_guard<std::mutex> guard(blockMapLock);
    const int32_t block = OSUtil::GetCurrentBlock();
    return listCuPids().Contains(block) ? listCuPids().Get(block) : 0;
}

void RegisterListing(int32_t producer, const std::string& keyword, bool frontPart)
{
    if (producer == -1)
    {
        PANIC(("RegisterListing: invalid pid for listing '" + keyword + "'").c_str());
        return;
    }
    if (keyword.find_first_of(", \t") != std::string::npos)
    {
        PANIC(("RegisterListing: invalid character in keyword '" + keyword + "'").c_str());
        return;
    }
    const int32_t listCu = ListCuBlockMap::find();
    if (listCu == 0)
    {
        PANIC(("RegisterListing: block not found: " + keyword).c_str());
        return;
    }
    OSUtil::Send(new ListDeclarationSettingSignal(new ListDeclaration(producer, ToUpper(keyword), frontPart)), listCu);
}
