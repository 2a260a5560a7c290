#pragma once

#include <cstdint>
#include <string>

// One kind of command unit that an owner registered: its name, owning process and buffers.
//
// Threads: used by the command handler's process only.
class CuKindRecord
{
public:
    CuKindRecord(const std::string& name, int32_t ownerPid);

    void setBuffers(uint8_t outCount, uint16_t outSize, uint8_t inCount, uint16_t inSize);
    const std::string& getName() const { return name; }
    int32_t getOwnerPid() const { return ownerPid; }
    uint8_t getInCount() const { return inCount; }
    uint8_t getOutCount() const { return outCount; }
    uint16_t getInSize() const { return inSize; }
    uint16_t getOutSize() const { return outSize; }

private:
    std::string name;
    int32_t ownerPid;
    uint8_t inCount = 0;
    uint8_t outCount = 0;
    uint16_t inSize = 0;
    uint16_t outSize = 0;
};
