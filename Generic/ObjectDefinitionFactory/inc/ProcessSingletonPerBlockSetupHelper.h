#pragma once

#include "Mutex.h"

#include <array>
#include <cstdint>

// The per-block registry of one kind of instance (the object-definition factories, their devices): each
// block may enter one instance, and one instance of the program may be the hosting instance, which
// serves every block without one of its own. Hosted slave cores start and end while other processes look
// up, so every operation takes the registry's lock; any thread may call them. The misuse panics name the
// contract broken and leave the registry as it was.
class ProcessSingletonPerBlockRegistry
{
public:
    static constexpr size_t BLOCK_SLOTS = 100;

    struct Entry
    {
        int32_t block = -1;
        void* instance = nullptr;
        bool isHosting = false;
    };

    // Enters the calling block's instance, as the hosting one with isHosting.
    Entry Register(void* instance, bool isHosting);
    // The entry that serves block (-1: the calling block): its own (isHosting false, even when it is the
    // hosting one), else the hosting entry; without a hosting entry it panics and answers an empty entry.
    Entry Lookup(int32_t block);
    // Whether Lookup of block would find an instance.
    bool Serves(int32_t block);
    // Frees the calling block's slot, and the hosting entry when it was that block's.
    void Unregister();

private:
    Mutex mutex;
    std::array<Entry, BLOCK_SLOTS> slots GUARDED_BY(mutex);
    Entry hosting GUARDED_BY(mutex);
};

// The typed face of the registry for instances of T.
template <class T>
class ProcessSingletonPerBlockSetupHelper
{
public:
    struct Entry
    {
        int32_t block;
        T* instance;
        bool isHosting;
    };

    Entry Register(T* instance, bool isHosting) { return typed(registry.Register(instance, isHosting)); }
    Entry Lookup(int32_t block) { return typed(registry.Lookup(block)); }
    bool Serves(int32_t block) { return registry.Serves(block); }
    void Unregister() { registry.Unregister(); }

private:
    static Entry typed(const ProcessSingletonPerBlockRegistry::Entry& entry)
    {
        return {entry.block, static_cast<T*>(entry.instance), entry.isHosting};
    }

    ProcessSingletonPerBlockRegistry registry;
};
