#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Between a valve and its position-cluster server: a cluster client's lock and unlock of the valve, the
// valve's notice that it can be locked again, and the cluster events both ways.
//
// Threads: owned by one process at a time.
class PositionClusterServerSignal : public SigBase
{
    TYPED_OBJECT(PositionClusterServerSignal)

public:
    static constexpr int32_t TYPE_LOCK = 0;
    static constexpr int32_t TYPE_UNLOCK = 1;
    static constexpr int32_t TYPE_AVAIL = 2;
    static constexpr int32_t TYPE_EVENT = 3;

    PositionClusterServerSignal();
    // TYPE_UNLOCK or TYPE_AVAIL.
    explicit PositionClusterServerSignal(int32_t type);
    // TYPE_LOCK.
    PositionClusterServerSignal(int32_t type, const std::string& lockerText);
    // TYPE_EVENT with the cluster event and its position or path.
    PositionClusterServerSignal(int32_t event, uint8_t value);
    ~PositionClusterServerSignal() override;

    // The kind of the message (SigBase::getType is the signal class).
    int32_t GetType() const { return type; }
    void getEvent(int32_t& eventOut, uint8_t& valueOut) const;
    bool getAccepted() const { return accepted; }
    void setAccepted(bool value) { accepted = value; }
    std::string getLockerText() const { return lockerText; }

private:
    int32_t type = TYPE_AVAIL;
    int32_t event = 0;
    uint8_t value = 0;
    bool accepted = false;
    std::string lockerText;
};
