#pragma once

#include <cstdint>
#include <vector>

#include "PendingWrites.h"
#include "SigBase.h"

// A change of a storage's image for the handler's process to persist: offset and the bytes from there.
// Pending as a write from its making until it is gone. Only the thread that holds it touches it.
class NVRAMHandlerWriteSignal : public SigBase {
    TYPED_OBJECT(NVRAMHandlerWriteSignal)

public:
    NVRAMHandlerWriteSignal(uint32_t storage, int32_t offset, std::vector<uint8_t> data);

    uint32_t getStorage() const { return storage; }
    int32_t getOffset() const { return offset; }
    const std::vector<uint8_t>& getData() const { return data; }

private:
    uint32_t storage;
    int32_t offset;
    std::vector<uint8_t> data;
    PendingWrites::Hold pending;
};

// The simulated soft power switch: the handler's process saves every storage. Pending as a write until
// it is gone, so that the program's end waits for the saves.
class NVRAMHandlerShutDownSignal : public SigBase {
    TYPED_OBJECT(NVRAMHandlerShutDownSignal)

private:
    PendingWrites::Hold pending;
};
