#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Between a valve and its CAN-slave valve service: a CAN master's lock and unlock of the valve, the
// valve's notice that it can be locked again, the master's commands and the valve's events for it.
//
// Threads: owned by one process at a time.
class CanSlaveValveSignal : public SigBase
{
    TYPED_OBJECT(CanSlaveValveSignal)

public:
    static constexpr int32_t TYPE_LOCK = 0;
    static constexpr int32_t TYPE_UNLOCK = 1;
    static constexpr int32_t TYPE_AVAIL = 2;
    static constexpr int32_t TYPE_COMMAND = 3;
    static constexpr int32_t TYPE_EVENT = 4;

    CanSlaveValveSignal();
    explicit CanSlaveValveSignal(int32_t type);
    ~CanSlaveValveSignal() override;

    // The kind of the message (SigBase::getType is the signal class).
    int32_t GetType() const { return type; }
    // Lock and unlock only.
    void setReply(bool value);
    bool getReply() const;
    // Commands only.
    void setCommand(int32_t code, int32_t parameter);
    void getCommand(int32_t& code, int32_t& parameter) const;
    // Events only.
    void setEvent(int32_t code, int32_t parameter);
    void getEvent(int32_t& code, int32_t& parameter) const;
    // Locks only.
    void setLockerName(const std::string& name);
    std::string getLockerName() const;

private:
    // Panics "unexpected type" unless the signal is of one of the two types.
    void expect(int32_t first, int32_t second) const;

    int32_t type = TYPE_LOCK;
    int32_t command = 0;
    int32_t commandParameter = 0;
    int32_t event = 0;
    int32_t eventParameter = 0;
    bool reply = false;
    std::string lockerName;
};
