#pragma once

#include <cstdint>

#include "SigBase.h"

class SyncSignal;

// Between a valve and its position-cluster client: whether the valve may become a cluster master, the
// master flag on and off, the partners complete again, and the valve's new targets with the completion
// of the command that set them.
//
// Threads: owned by one process at a time.
class PositionClusterClientSignal : public SigBase
{
    TYPED_OBJECT(PositionClusterClientSignal)

public:
    static constexpr int32_t TYPE_MASTER_QUERY = 0;
    static constexpr int32_t TYPE_MASTER_ON = 1;
    static constexpr int32_t TYPE_MASTER_OFF = 2;
    static constexpr int32_t TYPE_PARTNERS_COMPLETE = 3;
    static constexpr int32_t TYPE_SWITCH = 4;
    static constexpr int32_t TYPE_SWITCH_PATH = 5;

    PositionClusterClientSignal();
    // Every type but the two switches.
    explicit PositionClusterClientSignal(int32_t type);
    // The two switches, with the target and the command's completion (owned).
    PositionClusterClientSignal(int32_t type, uint8_t value, SyncSignal* sync);
    ~PositionClusterClientSignal() override;

    // The kind of the message (SigBase::getType is the signal class).
    int32_t GetType() const { return type; }
    uint8_t getValue() const { return value; }
    SyncSignal* takeSync();
    bool getAccepted() const { return accepted; }
    void setAccepted(bool flag) { accepted = flag; }

private:
    int32_t type = TYPE_MASTER_QUERY;
    uint8_t value = 0;
    SyncSignal* sync = nullptr;
    bool accepted = false;
};
