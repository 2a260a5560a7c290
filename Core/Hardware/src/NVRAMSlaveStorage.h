#pragma once

#include "NVRAMStorage.h"

class NVRAMSlaveQueue;

// Classes 1 and 2 of a hosted bus slave's core: the 3780-byte area on the bus master behind a write
// journal. It loads the used bytes from the master, and every change of the image goes to the master
// as a queued write at once, in the writer's thread.
class NVRAMSlaveStorage final : public NVRAMStorage
{
public:
    static constexpr int32_t IMAGE_SIZE = 3780;

    explicit NVRAMSlaveStorage(NVRAMSlaveQueue& queue);

    // A piece the master does not give leaves byte 0 cleared, so that the storage starts COLD.
    void load() override;

protected:
    void persistChange(int32_t offset, int32_t length) override REQUIRES(mutex);

private:
    NVRAMSlaveQueue& queue;
};
