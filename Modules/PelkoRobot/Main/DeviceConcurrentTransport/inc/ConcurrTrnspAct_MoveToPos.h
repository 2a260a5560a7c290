#pragma once

#include "CTALP.h"
#include "ConcurrentTransportAction.h"
#include "TransportPosState.h"

class SigConsumer;

// A client's move of the arm to a functional position or a bed location with a tool, or (SetNotQuery
// false) only the question where the arm is. NotifyExclude is the requester's own position receiver,
// left out of the broadcast of the new position. Used by the thread that holds it.
class ConcurrTrnspAct_MoveToPos : public ConcurrentTransportAction
{
    TYPED_OBJECT(ConcurrTrnspAct_MoveToPos)

public:
    ConcurrTrnspAct_MoveToPos();
    ConcurrTrnspAct_MoveToPos(int32_t handle, bool setNotQuery, const TransportPosState& target, const ::CTALP& cookie,
                              SigConsumer* notifyExclude);
    ~ConcurrTrnspAct_MoveToPos() override;

    // The base text, then the switch, target, cookie and valve policy.
    std::string printParams(const std::string& indent) override;

    bool SetNotQuery;
    TransportPosState Target;
    ::CTALP CTALP;
    SigConsumer* NotifyExclude;
    bool DoNotCloseFCValve = false;
    TransportPosState Reached;
};
