#pragma once

#include <cstdint>

#include "GroupSignal.h"

// The signals of an abort in the abort group (broadcast group 1). The ownership checks apply only in a
// block whose core configuration keeps them on; elsewhere abort signals may be sent on, returned and
// deleted freely. Every member of the family is made by class number with all fields 0. Only the thread
// that holds it touches it: the Broadcast process until it is sent, then the member.
class AbortSignal : public GroupSignal
{
    TYPED_OBJECT(AbortSignal)

public:
    static constexpr uint32_t CLASS_ID = 9;

    AbortSignal();
    ~AbortSignal() override;

    // The header, then sentBy (signed) and reason (unsigned), 4 bytes big endian each.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

protected:
    // sentBy is set and the calling block keeps the abort checks on.
    bool isInUse() const override;
};

// A process asks the Broadcast process of its block for an abort. Only the thread that holds it touches
// it: its maker until it is sent, then its receiver.
class AbortRequest : public AbortSignal
{
    TYPED_OBJECT(AbortRequest)

public:
    static constexpr uint32_t CLASS_ID = 10;
};

// The abort is over in the whole group.
class AbortDone : public AbortSignal
{
    TYPED_OBJECT(AbortDone)

public:
    static constexpr uint32_t CLASS_ID = 11;
};

// Start aborting. Only the thread that holds it touches it: its maker until it is sent, then its
// receiver.
class AbortBegin : public AbortSignal
{
    TYPED_OBJECT(AbortBegin)

public:
    static constexpr uint32_t CLASS_ID = 12;
};

// The barrier of an abort: Finalize() returns it to the Broadcast process that sent it.
class AbortEnd : public AbortSignal
{
    TYPED_OBJECT(AbortEnd)

public:
    static constexpr uint32_t CLASS_ID = 13;

    void Finalize() override;
};
