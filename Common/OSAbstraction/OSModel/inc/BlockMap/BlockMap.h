#pragma once

#include "Assertion.h"

#include <cstdint>

// A fixed table that maps a block id to one value, the container of every per-block object: per-core
// singletons, per-block settings, trace masks. 100 slots, a slot with block id -1 is free; searches walk
// the slots from index 0, so the lowest slot that holds a block is the one that counts. Takes no lock
// of its own and never deletes what its values point to. Its owner guards it with a lock of its own, or
// uses it on one thread.
template <typename T>
class BlockMap
{
public:
    static constexpr int SLOT_COUNT = 100;
    static constexpr int32_t FREE_BLOCK = -1;

    struct Slot
    {
        int32_t block;
        T value;
    };

    BlockMap()
    {
        for (Slot& slot : slots)
            slot.block = FREE_BLOCK;
    }
    BlockMap(const BlockMap&) = default;
    BlockMap& operator=(const BlockMap&) = default;
    virtual ~BlockMap() = default;

    // Writes (block, value) into the lowest free slot; a full table panics "Too many blocks" and
    // stores nothing.
    void Insert(int32_t block, const T& value)
    {
        Slot* slot = find(FREE_BLOCK);
        if (slot == nullptr)
        {
            PANIC("Too many blocks");
            return;
        }
        slot->block = block;
        slot->value = value;
    }

    // Frees the lowest slot of the block and resets its value, so that a stale value (a deleted
    // singleton) can never be read through the slot again.
    void Remove(int32_t block)
    {
        Slot* slot = findExisting(block);
        if (slot == nullptr)
            return;
        slot->block = FREE_BLOCK;
        slot->value = T();
    }

    // The value of the block, writable in place. An unknown block panics "Block not found"; when the
    // panic returns, the answer is a default value in a scratch place of the calling thread that
    // belongs to no block, so the caller never gets hold of another block's object.
    T& Get(int32_t block)
    {
        Slot* slot = findExisting(block);
        if (slot == nullptr)
        {
            static thread_local T notFound;
            notFound = T();
            return notFound;
        }
        return slot->value;
    }

    // Replaces the value of the block; an unknown block panics "Block not found" and nothing changes.
    void Set(int32_t block, const T& value)
    {
        Slot* slot = findExisting(block);
        if (slot != nullptr)
            slot->value = value;
    }

    bool Contains(int32_t block) const
    {
        return block != FREE_BLOCK && indexOf(block) >= 0;
    }

    // The owner's walk over the table: every slot in index order, free ones included (block -1).
    const Slot& SlotAt(int index) const { return slots[index]; }
    Slot& SlotAt(int index) { return slots[index]; }

private:
    int indexOf(int32_t block) const
    {
        for (int index = 0; index < SLOT_COUNT; ++index)
            if (slots[index].block == block)
                return index;
        return -1;
    }
    Slot* find(int32_t block)
    {
        int index = indexOf(block);
        return index < 0 ? nullptr : &slots[index];
    }
    Slot* findExisting(int32_t block)
    {
        Slot* slot = block == FREE_BLOCK ? nullptr : find(block);
        if (slot == nullptr)
            PANIC("Block not found");
        return slot;
    }

    Slot slots[SLOT_COUNT] = {};
};
