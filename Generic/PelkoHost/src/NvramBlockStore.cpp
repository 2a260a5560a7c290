// The run coordination keeps its non-volatile blocks in the non-volatile memory handler of its core.
#include "NVRAMHandler.h"
#include "Mutex.h"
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

    bool allocate(const std::string& name, uint32_t size) override
    {
        if (!NVRAMHandler::exists())
            return false;
        const int32_t handle =
            NVRAMHandler::instanceForCore()->allocate(name, size, nullptr, NVRAMHandler::CLASS_PERIODIC);
        if (handle < 0)
            return false;
        MutexLock guard(mutex);
        handles[key(name)] = {handle, size};
        return true;
    }
    bool read(const std::string& name, void* data, uint32_t size) override
    {
        const Block block = find(name);
        return block.handle >= 0 && block.size == size && NVRAMHandler::instanceForCore()->read(block.handle, data, size);
    }
    bool write(const std::string& name, const void* data, uint32_t size) override
    {
        const Block block = find(name);
        return block.handle >= 0 && block.size == size && NVRAMHandler::instanceForCore()->write(block.handle, data, size);
    }

private:
    struct Block
    {
        int32_t handle = -1;
        uint32_t size = 0;
    };
    using Key = std::pair<int32_t, std::string>;

    static Key key(const std::string& name) { return {OSUtil::GetCurrentBlock(), name}; }
    // The calling block's block of that name; size 0 when it was never allocated.
    Block find(const std::string& name)
    {
        MutexLock guard(mutex);
        auto found = handles.find(key(name));
        return found == handles.end() ? Block{} : found->second;
    }

    Mutex mutex;
    std::map<Key, Block> handles GUARDED_BY(mutex);
};

NvramBlockStore store;
}  // namespace
