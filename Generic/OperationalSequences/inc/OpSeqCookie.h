#pragma once

#include <cstdint>

#include "SerializeBase.h"
#include "TypedObject.h"

// The identity of one operational sequence: which module made it, when, and the program-wide running
// number, plus the atomic mode (0 normal, 1 atomic, 2 atomic and running). Every action of a sequence
// carries a copy, so that devices tell their own sub-actions from foreign requests and locks follow the
// whole sequence. A value: used by the thread that holds the action it belongs to; any thread may make
// new cookies (the running number is atomic).
class OpSeqCookie : public TypedObject, public SerializeBase
{
    TYPED_OBJECT(OpSeqCookie)

public:
    static constexpr uint32_t CLASS_ID = 51;

    static constexpr int32_t MODE_NORMAL = 0;
    static constexpr int32_t MODE_ATOMIC = 1;
    static constexpr int32_t MODE_ATOMIC_RUNNING = 2;

    // A fresh identity: this module, now, the next running number; mode 0.
    OpSeqCookie();
    OpSeqCookie(const OpSeqCookie& other);
    OpSeqCookie& operator=(const OpSeqCookie& other);
    ~OpSeqCookie() override;

    // The same sequence: module, time and number equal; the mode is not compared.
    bool isSame(const OpSeqCookie& other) const;

    // The four fields as 32-bit words, in field order.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint32_t getModuleId() const { return moduleId; }
    uint32_t getCreationTime() const { return creationTime; }
    uint32_t getSequenceNumber() const { return sequenceNumber; }
    int32_t getMode() const { return mode; }
    void setMode(int32_t value) { mode = value; }

    // The program-wide cookie that marks an unlocked channel, made on first use.
    static const OpSeqCookie& nullCookie();

private:
    uint32_t moduleId;
    uint32_t creationTime;
    uint32_t sequenceNumber;
    int32_t mode;
};
