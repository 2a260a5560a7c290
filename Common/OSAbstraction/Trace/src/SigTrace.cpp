#include "SigTrace.h"

#include "BlockPool.h"
#include "SignalType.h"

#include <algorithm>
#include <atomic>

TYPED_OBJECT_DEFINE(SigTrace, SigBase, SignalType::KIND_SIGNAL, SigTrace::CLASS_ID, "SigTrace",
                    &newTypedObject<SigTrace>)

namespace
{
// The live count in slots on cache lines of their own. Each thread counts the lines it makes and ends in
// its slot, so that a tracing thread and the output that ends its lines do not write to one count for
// each line. A slot may wrap around; the sum of all slots is the live count all the same.
constexpr uint32_t COUNT_SLOTS = 16;
struct alignas(64) CountSlot
{
    std::atomic<uint32_t> count{0};
};
CountSlot countSlots[COUNT_SLOTS];
std::atomic<uint32_t> slotsGiven{0};

std::atomic<uint32_t>& threadCount()
{
    thread_local std::atomic<uint32_t>& count =
        countSlots[slotsGiven.fetch_add(1, std::memory_order_relaxed) % COUNT_SLOTS].count;
    return count;
}

// Never destroyed: lines may still be freed by static objects at the program's end.
BlockPool& linePool()
{
    static BlockPool* pool = new BlockPool(SigTrace::POOLED_SIZE);
    return *pool;
}
}  // namespace

SigTrace::SigTrace()
{
    threadCount().fetch_add(1, std::memory_order_relaxed);
}

SigTrace::SigTrace(const SigTrace& other) : SigBase(other)
{
    threadCount().fetch_add(1, std::memory_order_relaxed);
}

SigTrace::~SigTrace()
{
    threadCount().fetch_sub(1, std::memory_order_relaxed);
}

std::string SigTrace::getText() const
{
    return std::string();
}

std::string SigTrace::getLine() const
{
    return "\n";
}

int32_t SigTrace::getLiveCount()
{
    // Lines made and ended on two threads while the slots are read may be seen ended only: a sum below
    // zero means none.
    uint32_t sum = 0;
    for (const CountSlot& slot : countSlots)
        sum += slot.count.load(std::memory_order_relaxed);
    return std::max(static_cast<int32_t>(sum), 0);
}

void* SigTrace::operator new(size_t bytes)
{
    return linePool().Allocate(bytes);
}

void SigTrace::operator delete(void* block, size_t bytes)
{
    linePool().Free(block, bytes);
}
