#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A process registers one kind of command unit with the command handler: the kind's name, its
// buffers and the process that owns its units.
//
// Threads: owned by one process at a time.
class RegCuSig : public SigBase
{
    TYPED_OBJECT(RegCuSig)

public:
    RegCuSig();
    ~RegCuSig() override;

    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    uint8_t getInBufferCount() const { return inBufferCount; }
    uint16_t getInBufferSize() const { return inBufferSize; }
    uint8_t getOutBufferCount() const { return outBufferCount; }
    uint16_t getOutBufferSize() const { return outBufferSize; }
    int32_t getOwnerPid() const { return ownerPid; }
    void setOwnerPid(int32_t value) { ownerPid = value; }
    void setBuffers(uint8_t outCount, uint16_t outSize, uint8_t inCount, uint16_t inSize);

private:
    std::string name;
    uint8_t inBufferCount = 0;
    uint16_t inBufferSize = 0;
    uint8_t outBufferCount = 0;
    uint16_t outBufferSize = 0;
    int32_t ownerPid = -1;
};
