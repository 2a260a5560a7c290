#include "DQNValveTestBlocks.h"

#include "NVRAMHandler.h"

#include <atomic>

namespace
{
std::atomic<int32_t> handles[2] = {DQNValveTestBlocks::NONE, DQNValveTestBlocks::NONE};
}  // namespace

void DQNValveTestBlocks::allocate()
{
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    if (nvram == nullptr)
        return;
    handles[1] = nvram->allocate("TestFlashData", SIZE, nullptr, NVRAMHandler::CLASS_IMMEDIATE);
    handles[0] = nvram->allocate("TestNVRamData", SIZE, nullptr, NVRAMHandler::CLASS_PERIODIC);
}

int32_t DQNValveTestBlocks::handle(int32_t block)
{
    return block == 0 || block == 1 ? handles[block].load() : NONE;
}
