/*
 * Keeps a table with one instance per block, plus a separate hosting entry that answers for blocks
 * without a slot of their own. Register and Unregister act on the calling block, while Lookup and
 * Serves take a block number and read -1 as the calling one. The table and the hosting entry are
 * touched only under the same mutex, so they change together.
 */
#include "ProcessSingletonPerBlockSetupHelper.h"

#include "Assertion.h"
#include "OSUtilProcessInfo.h"

// The panics come after the lock is let go: a recording panic handler returns, and a trace line written
// on the way must not meet the registry held.
ProcessSingletonPerBlockRegistry::Entry ProcessSingletonPerBlockRegistry::Register(void* instance, bool isHosting)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    const char* refusal = nullptr;
    Entry entry{block, instance, false};
    {
        MutexLock<Mutex> lock(mutex);
        Entry* freeSlot = nullptr;
        // The loop runs through the whole table even after a free slot turned up, because the
        // block's existing entry may stand behind it.
        for (Entry& slot : slots)
        {
            if (slot.block == block)
                refusal = "Object already registered to this block!";
            else if (slot.block == -1 && freeSlot == nullptr)
                freeSlot = &slot;
        }
        if (refusal == nullptr && freeSlot == nullptr)
            refusal = "Too many blocks";
        if (refusal == nullptr && isHosting && hosting.block != -1)
            refusal = "Hosting instance already registered!";
        // The first refusal found is the one reported, and nothing is stored after a refusal. The
        // slot is written while isHosting is still false; only the hosting entry and the returned
        // copy carry true.
        if (refusal == nullptr)
        {
            *freeSlot = entry;
            if (isHosting)
            {
                hosting = {block, instance, true};
                entry.isHosting = true;
            }
        }
    }
    if (refusal != nullptr)
        PANIC(refusal);
    return entry;
}

ProcessSingletonPerBlockRegistry::Entry ProcessSingletonPerBlockRegistry::Lookup(int32_t block)
{
    // Block -1 also marks a free slot, so it must be resolved before the search or it would match
    // an unused entry.
    if (block == -1)
        block = OSUtil::GetCurrentBlock();
    Entry found;
    {
        MutexLock<Mutex> lock(mutex);
        // A block's own slot wins over the hosting entry. If block 3 hosts, block 7 without a slot
        // receives the entry of block 3.
        for (const Entry& slot : slots)
            if (slot.block == block)
                return {block, slot.instance, false};
        found = hosting;
    }
    if (found.block == -1)
        PANIC("Hosting instance not registered!");
    return found;
}

bool ProcessSingletonPerBlockRegistry::Serves(int32_t block)
{
    if (block == -1)
        block = OSUtil::GetCurrentBlock();
    MutexLock<Mutex> lock(mutex);
    // A hosting instance answers for every block, registered or not.
    if (hosting.block != -1)
        return true;
    for (const Entry& slot : slots)
        if (slot.block == block)
            return true;
    return false;
}

void ProcessSingletonPerBlockRegistry::Unregister()
{
    const int32_t block = OSUtil::GetCurrentBlock();
    bool found = false;
    {
        MutexLock<Mutex> lock(mutex);
        for (Entry& slot : slots)
            if (slot.block == block)
            {
                slot = Entry{};
                found = true;
            }
        // The hosting entry goes with its block's slot; left behind, it would still hand the
        // removed instance to other blocks.
        if (found && hosting.block == block)
            hosting = Entry{};
    }
    if (!found)
        PANIC("Block not found");
}
