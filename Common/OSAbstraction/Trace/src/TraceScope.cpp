/*
 * Keeps the trace flags of a scope separately for each block, and beside them one mask that is the
 * union of all blocks. The table of block masks is created on the first update and stays until the
 * scope is destroyed, so readers that find no table report empty masks. Updates take the table's
 * lock exclusively and refresh the union before letting go; readers share the lock just long
 * enough to copy or look up.
 */
#include "TraceScope.h"

#include "OSUtilProcessInfo.h"
#include "TraceRegistry.h"

#include <mutex>
#include <shared_mutex>

struct TraceScope::MaskTable
{
    TraceBlockMasks masks;
    // Changes take it exclusively, trace sites shared for their copy.
    mutable std::shared_mutex lock;
};

TraceScope::TraceScope(const char* scopeName) : mask(0), name(scopeName), blockMasks(nullptr)
{
    TraceRegistry::instance().addScope(this);
}

TraceScope::~TraceScope()
{
    delete blockMasks.load();
}

TraceScope::MaskTable* TraceScope::getOrCreateTable()
{
    MaskTable* table = blockMasks.load(std::memory_order_acquire);
    if (table != nullptr)
        return table;
    MaskTable* created = new MaskTable();
    // If two threads create the table at once, one exchange wins; the loser finds the winner's
    // table in its variable table, deletes its own and uses that one.
    if (blockMasks.compare_exchange_strong(table, created, std::memory_order_acq_rel))
        return created;
    delete created;
    return table;
}

void TraceScope::updateMask(uint32_t clearBits, uint32_t setBits)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    MaskTable* table = getOrCreateTable();
    std::unique_lock<std::shared_mutex> guard(table->lock);
    TraceBlockMasks& masks = table->masks;
    if (masks.Contains(block))
    {
        uint32_t& blockMask = masks.Get(block);
        // Clearing comes first, so bits in both arguments end up set: with clearBits 0110 and
        // setBits 0010, a mask of 1100 becomes 1010.
        blockMask = (blockMask & ~clearBits) | setBits;
    }
    else
    {
        masks.Insert(block, setBits);
    }

    uint32_t unionMask = 0;
    for (int index = 0; index < TraceBlockMasks::SLOT_COUNT; ++index)
    {
        TraceBlockMasks::Slot& slot = masks.SlotAt(index);
        if (slot.block == TraceBlockMasks::FREE_BLOCK)
            continue;
        // INT may be on in one block at a time: setting it here takes it from the others.
        if ((setBits & INT) != 0 && slot.block != block)
            slot.value &= ~INT;
        unionMask |= slot.value;
    }
    if (unionMask == 0)
    {
        // No block has a bit left: the table is emptied but kept, since trace sites may be reading it.
        masks = TraceBlockMasks();
    }
    mask.store(unionMask, std::memory_order_relaxed);
}

bool TraceScope::copyBlockMasks(TraceBlockMasks& out) const
{
    out = copyOfBlockMasks();
    for (int index = 0; index < TraceBlockMasks::SLOT_COUNT; ++index)
        if (out.SlotAt(index).block != TraceBlockMasks::FREE_BLOCK)
            return true;
    return false;
}

// Made as the copy of the table, so that a trace site's masks are built once and not emptied first.
TraceBlockMasks TraceScope::copyOfBlockMasks() const
{
    const MaskTable* table = blockMasks.load(std::memory_order_acquire);
    if (table == nullptr)
        return TraceBlockMasks();
    std::shared_lock<std::shared_mutex> guard(table->lock);
    return table->masks;
}

uint32_t TraceScope::getBlockMask(int32_t block) const
{
    const MaskTable* table = blockMasks.load(std::memory_order_acquire);
    if (table == nullptr)
        return 0;
    std::shared_lock<std::shared_mutex> guard(table->lock);
    for (int index = 0; index < TraceBlockMasks::SLOT_COUNT; ++index)
    {
        const TraceBlockMasks::Slot& slot = table->masks.SlotAt(index);
        // The second test keeps a request for FREE_BLOCK from matching an unused slot.
        if (slot.block == block && block != TraceBlockMasks::FREE_BLOCK)
            return slot.value;
    }
    return 0;
}
