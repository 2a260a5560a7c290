#pragma once

#include "BlockMap/BlockMap.h"

#include <atomic>
#include <cstdint>

// The per-block trace masks of a scope: one 32-bit mask per block (core).
typedef BlockMap<uint32_t> TraceBlockMasks;

// A named static trace switch. Each block has its own 32-bit mask, and the union of those masks allows
// a fast first test at every trace site. Scopes are static objects that register themselves by name
// before main and live until program exit. Any thread may test and change a scope; scopes are made
// before main.
class TraceScope
{
public:
    // Mask bits.
    static constexpr uint32_t LEVEL1 = 0x1;
    static constexpr uint32_t LEVEL2 = 0x2;
    static constexpr uint32_t LEVEL3 = 0x4;
    static constexpr uint32_t LEVELS = 0x7;
    static constexpr uint32_t STREAM = 0x10000;   // ordinary lines go to the block's outputs
    static constexpr uint32_t FLOW = 0x20000;     // entry and exit lines of flow guards
    static constexpr uint32_t VAR = 0x40000;      // variable lines
    static constexpr uint32_t BLOCK = 0x100000;   // extra listings and dumps
    static constexpr uint32_t DATA = 0x200000;    // hexadecimal dumps
    static constexpr uint32_t INT = 0x400000;     // interrupt trace ring; one block per scope at most
    static constexpr uint32_t ASYNC = 0x800000;   // lines for the block's asynchronous receiver
    static constexpr uint32_t ALL = 0xFFFFFFFFu;

    // A scope with no bit set anywhere, registered under its name.
    explicit TraceScope(const char* name);
    virtual ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

    // Changes the mask of the calling process's block: (old AND NOT clearBits) OR setBits; a block
    // without a mask yet gets setBits. Setting the int bit takes it away from every other block.
    void updateMask(uint32_t clearBits, uint32_t setBits);

    // The union of all block masks; 0 when no block has a bit set.
    uint32_t getMask() const { return mask.load(std::memory_order_relaxed); }
    const char* getName() const { return name; }

    // Copies the per-block masks into out (which is emptied first); false when no block has a mask.
    bool copyBlockMasks(TraceBlockMasks& out) const;
    // A copy of the per-block masks, empty when no block has a mask; what a trace site routes its line by.
    TraceBlockMasks copyOfBlockMasks() const;
    // The mask of one block; 0 when it has none.
    uint32_t getBlockMask(int32_t block) const;

private:
    struct MaskTable;

    // The table of the masks, made by the first change. Trace sites of every process read it while a
    // change may run in another process, so it is never freed while the scope lives: when the union
    // becomes 0 the table is emptied instead.
    MaskTable* getOrCreateTable();

    std::atomic<uint32_t> mask;
    const char* name;
    std::atomic<MaskTable*> blockMasks;
};

// The quick test of a trace site on the union: a stream or async line of this level is wanted somewhere.
inline bool TraceScopeWantsLevel(const TraceScope& scope, uint32_t levelBit)
{
    uint32_t mask = scope.getMask();
    return (mask & (TraceScope::STREAM | TraceScope::ASYNC)) != 0 && (mask & levelBit) != 0;
}
