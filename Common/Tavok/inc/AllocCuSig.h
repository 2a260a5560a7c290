#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The command handler asks the owner of a kind of command unit to take a new connection; the
// owner lowers the buffer sizes to what it accepts or rejects it, and returns the signal.
//
// Threads: owned by one process at a time.
class AllocCuSig : public SigBase
{
    TYPED_OBJECT(AllocCuSig)

public:
    AllocCuSig();
    ~AllocCuSig() override;

    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    uint32_t getNewSid() const { return newSid; }
    void setNewSid(uint32_t value) { newSid = value; }
    uint32_t getReplySid() const { return replySid; }
    void setReplySid(uint32_t value) { replySid = value; }
    int32_t getCid() const { return cid; }
    void setCid(int32_t value) { cid = value; }
    uint8_t getOutBufferCount() const { return outBufferCount; }
    void setOutBufferCount(uint8_t value) { outBufferCount = value; }
    uint8_t getInBufferCount() const { return inBufferCount; }
    void setInBufferCount(uint8_t value) { inBufferCount = value; }
    uint16_t getOutBufferSize() const { return outBufferSize; }
    void setOutBufferSize(uint16_t value) { outBufferSize = value; }
    uint16_t getInBufferSize() const { return inBufferSize; }
    void setInBufferSize(uint16_t value) { inBufferSize = value; }
    bool isRejected() const { return rejected; }
    void setRejected(bool value) { rejected = value; }
    void reject() { rejected = true; }

private:
    std::string name;
    uint32_t newSid = 0xFFFCFFFFu;
    uint32_t replySid = 0xFFFCFFFFu;
    int32_t cid = -1;
    uint8_t outBufferCount = 0;
    uint8_t inBufferCount = 0;
    uint16_t outBufferSize = 0;
    uint16_t inBufferSize = 0;
    bool rejected = false;
};
