// The diagnostic buffers of storage kind NVRAM keep their entries in the blocks of their core's
// non-volatile memory handler.
#include "DiagNvramBlocks.h"
#include "NVRAMHandler.h"
#include "ServiceSlot.h"

namespace
{
class HandlerBlocks final : public DiagNvramBlocks
{
public:
    int32_t allocate(const std::string& name, uint32_t size, const void* initial) override
    {
        if (!NVRAMHandler::exists())
            return -1;
        return NVRAMHandler::instanceForCore()->allocate(name, size, initial, NVRAMHandler::CLASS_PERIODIC);
    }
    bool read(int32_t handle, void* destination, uint32_t size) override
    {
        return NVRAMHandler::exists() && NVRAMHandler::instanceForCore()->read(handle, destination, size);
    }
    bool write(int32_t handle, const void* source, uint32_t size) override
    {
        return NVRAMHandler::exists() && NVRAMHandler::instanceForCore()->write(handle, source, size);
    }
};

HandlerBlocks blocks;
const ServiceSlot<DiagNvramBlocks>::Registrar registrar(blocks);
}  // namespace
