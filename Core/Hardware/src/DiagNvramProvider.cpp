// The diagnostic buffers of storage kind NVRAM keep their entries in the blocks of their core's
// non-volatile memory handler, a buffer larger than one allocation in several.
#include "DiagNvramBlocks.h"
#include "Mutex.h"
#include "NVRAMHandler.h"
#include "NVRAMPiecedBlock.h"
#include "ServiceSlot.h"

#include <map>

namespace
{
class HandlerBlocks final : public DiagNvramBlocks
{
public:
    int32_t allocate(const std::string& name, uint32_t size, const void* initial) override
    {
        if (!NVRAMHandler::exists())
            return -1;
        NVRAMPiecedBlock block;
        block.allocate(*NVRAMHandler::instanceForCore(), name, size, initial, NVRAMHandler::CLASS_PERIODIC);
        MutexLock guard(mutex);
        const int32_t handle = nextHandle++;
        blocks.emplace(handle, block);
        return handle;
    }
    bool read(int32_t handle, void* destination, uint32_t size) override
    {
        const NVRAMPiecedBlock* block = find(handle);
        return block != nullptr && block->read(*NVRAMHandler::instanceForCore(), destination, size);
    }
    bool write(int32_t handle, const void* source, uint32_t size) override
    {
        const NVRAMPiecedBlock* block = find(handle);
        return block != nullptr && block->write(*NVRAMHandler::instanceForCore(), source, size);
    }

    bool accessible() override { return NVRAMHandler::exists() && NVRAMHandler::instanceForCore()->isAccessAllowed(); }

private:
    // The block of handle when the calling block has a handler; blocks are never taken out.
    const NVRAMPiecedBlock* find(int32_t handle)
    {
        if (!NVRAMHandler::exists())
            return nullptr;
        MutexLock guard(mutex);
        auto found = blocks.find(handle);
        return found == blocks.end() ? nullptr : &found->second;
    }

    Mutex mutex;
    std::map<int32_t, NVRAMPiecedBlock> blocks GUARDED_BY(mutex);
    int32_t nextHandle GUARDED_BY(mutex) = 0;
};

HandlerBlocks blocks;
const ServiceSlot<DiagNvramBlocks>::Registrar registrar(blocks);
}  // namespace
