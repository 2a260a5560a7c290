#pragma once

#include <cstdint>

#include "SigBase.h"

// Tells the owner of a command unit that the connection on the socket has ended.
//
// Threads: owned by one process at a time.
class CloseCuSig : public SigBase
{
    TYPED_OBJECT(CloseCuSig)

public:
    CloseCuSig();
    ~CloseCuSig() override;

    uint32_t getSid() const { return sid; }
    void setSid(uint32_t value) { sid = value; }
    int32_t getCid() const { return cid; }
    void setCid(int32_t value) { cid = value; }

private:
    uint32_t sid = 0xFFFCFFFFu;
    int32_t cid = -1;
};
