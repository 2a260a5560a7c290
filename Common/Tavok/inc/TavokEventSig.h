#pragma once

#include <cstdint>

#include "SigBase.h"

// A controller connection event: kind 0 connected, 1 disconnected.
//
// Threads: owned by one process at a time.
class TavokEventSig : public SigBase
{
    TYPED_OBJECT(TavokEventSig)

public:
    static constexpr int32_t CONNECTED = 0;
    static constexpr int32_t DISCONNECTED = 1;

    TavokEventSig();
    ~TavokEventSig() override;

    int32_t getKind() const { return kind; }
    void setKind(int32_t value) { kind = value; }
    int32_t getCid() const { return cid; }
    void setCid(int32_t value) { cid = value; }

private:
    int32_t kind = 2;
    int32_t cid = -1;
};
