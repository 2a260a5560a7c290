#include "SigTrace.h"

#include "BlockPool.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigTrace, SigBase, SignalType::KIND_SIGNAL, SigTrace::CLASS_ID, "SigTrace",
                    &newTypedObject<SigTrace>)

alignas(64) std::atomic<uint32_t> SigTrace::madeCount{0};
alignas(64) std::atomic<uint32_t> SigTrace::endedCount{0};

namespace
{
// Never destroyed: lines may still be freed by static objects at the program's end.
BlockPool& linePool()
{
    static BlockPool* pool = new BlockPool(SigTrace::POOLED_SIZE);
    return *pool;
}
}  // namespace

SigTrace::SigTrace()
{
    madeCount.fetch_add(1);
}

SigTrace::SigTrace(const SigTrace& other) : SigBase(other)
{
    madeCount.fetch_add(1);
}

SigTrace::~SigTrace()
{
    endedCount.fetch_add(1);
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
    // Ended first: every line counted as ended was counted as made before, so the difference is never
    // negative. The counts wrap; their difference does not.
    const uint32_t ended = endedCount.load();
    return static_cast<int32_t>(madeCount.load() - ended);
}

void* SigTrace::operator new(size_t bytes)
{
    return linePool().Allocate(bytes);
}

void SigTrace::operator delete(void* block, size_t bytes)
{
    linePool().Free(block, bytes);
}
