// The run coordination keeps its non-volatile blocks in the non-volatile memory handler of its core.
#include "NVRAMHandler.h"
#include "Mutex.h"
#include "NVRAMPiecedBlock.h"
#include "NvBlockStore.h"
#include "OSUtilProcessInfo.h"

#include <map>
#include <string>
#include <utility>

namespace
{
class NvramBlockStore final : public NvBlockStore
{
public:
    NvramBlockStore() { install(this); }
    ~NvramBlockStore() override { install(nullptr); }

    bool allocate(const std::string& name, uint32_t size, int32_t storageClass) override
    {
        if (!NVRAMHandler::exists())
            return false;
        NVRAMPiecedBlock block;
        block.allocate(*NVRAMHandler::instanceForCore(), name, size, nullptr,
                       storageClass == POWER_FAIL ? NVRAMHandler::CLASS_POWER_FAIL : NVRAMHandler::CLASS_PERIODIC);
        MutexLock guard(mutex);
        blocks[key(name)] = block;
        return true;
    }
    bool read(const std::string& name, void* data, uint32_t size) override
    {
        const NVRAMPiecedBlock block = find(name);
        return block.size() == size && size > 0 && accessible() &&
               block.read(*NVRAMHandler::instanceForCore(), data, size);
    }
    bool write(const std::string& name, const void* data, uint32_t size) override
    {
        const NVRAMPiecedBlock block = find(name);
        return block.size() == size && size > 0 && accessible() &&
               block.write(*NVRAMHandler::instanceForCore(), data, size);
    }

private:
    // A core that is still starting (a bus message may reach it before its memory has started) has
    // nothing to read yet and keeps nothing: the access is refused with the handler's own words.
    static bool accessible() { return NVRAMHandler::instanceForCore()->admitsAccess(); }

    using Key = std::pair<int32_t, std::string>;

    static Key key(const std::string& name) { return {OSUtil::GetCurrentBlock(), name}; }
    // The calling block's block of that name; size 0 when it was never allocated.
    NVRAMPiecedBlock find(const std::string& name)
    {
        MutexLock guard(mutex);
        auto found = blocks.find(key(name));
        return found == blocks.end() || !NVRAMHandler::exists() ? NVRAMPiecedBlock{} : found->second;
    }

    Mutex mutex;
    std::map<Key, NVRAMPiecedBlock> blocks GUARDED_BY(mutex);
};

NvramBlockStore store;
}  // namespace
