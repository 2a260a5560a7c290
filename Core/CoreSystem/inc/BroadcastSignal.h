#pragma once

#include <cstdint>

#include "GroupSignal.h"

// The signals of a broadcast in a group other than the abort group. Their ownership checks apply in
// every block. The classes get their numbers at registration and cannot be made by number. Only the
// thread that holds it touches it: the Broadcast process until it is sent, then the member.
class BroadcastSignal : public GroupSignal
{
    TYPED_OBJECT(BroadcastSignal)

public:
    explicit BroadcastSignal(int32_t group);
    ~BroadcastSignal() override;

    int32_t getGroup() const { return group; }

private:
    int32_t group;
};

// A process asks the Broadcast process of its block for a broadcast in the group. Only the thread that
// holds it touches it: its maker until it is sent, then its receiver.
class BroadcastRequest : public BroadcastSignal
{
    TYPED_OBJECT(BroadcastRequest)

public:
    explicit BroadcastRequest(int32_t group) : BroadcastSignal(group) {}
};

// Begin of a broadcast in the group.
class BroadcastBegin : public BroadcastSignal
{
    TYPED_OBJECT(BroadcastBegin)

public:
    explicit BroadcastBegin(int32_t group) : BroadcastSignal(group) {}
};

// The barrier of a broadcast: Finalize() returns it to the Broadcast process that sent it. Only the
// thread that holds it touches it: its maker until it is sent, then its receiver.
class BroadcastEnd : public BroadcastSignal
{
    TYPED_OBJECT(BroadcastEnd)

public:
    explicit BroadcastEnd(int32_t group) : BroadcastSignal(group) {}

    void Finalize() override;
};

// The broadcast is over in the whole group. Only the thread that holds it touches it: its maker until it
// is sent, then its receiver.
class BroadcastDone : public BroadcastSignal
{
    TYPED_OBJECT(BroadcastDone)

public:
    explicit BroadcastDone(int32_t group) : BroadcastSignal(group) {}
};
