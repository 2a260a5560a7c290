/*
 * Carries a position request to the transport device, together with the target, a cookie and a
 * consumer to exclude from notification.
 */
#include "ConcurrTrnspAct_MoveToPos.h"

// The default target has state UNKNOWN (-1) and TOOL_NONE. The type is written ::CTALP because the
// member of the same name hides it inside the class.
ConcurrTrnspAct_MoveToPos::ConcurrTrnspAct_MoveToPos()
    : ConcurrTrnspAct_MoveToPos(0, false, TransportPosState(), ::CTALP(), nullptr)
{
}

ConcurrTrnspAct_MoveToPos::ConcurrTrnspAct_MoveToPos(int32_t handle, bool setNotQuery, const TransportPosState& target,
                                                     const ::CTALP& cookie, SigConsumer* notifyExclude)
    : ConcurrentTransportAction(KIND_MOVE_TO_POS, "ConcurrTrnspAct_MoveToPos"), SetNotQuery(setNotQuery),
      Target(target), CTALP(cookie), NotifyExclude(notifyExclude)
{
    this->handle = handle;
}

ConcurrTrnspAct_MoveToPos::~ConcurrTrnspAct_MoveToPos() = default;

std::string ConcurrTrnspAct_MoveToPos::printParams(const std::string& indent)
{
    // NotifyExclude is not part of this text.
    return ConcurrentTransportAction::printParams(indent) + ", SetNotQuery=" + std::to_string(SetNotQuery ? 1 : 0) +
           ", CTALP=(" + Target.toString() + ")," + CTALP.toString() +
           ", DoNotCloseFCValve=" + std::to_string(DoNotCloseFCValve ? 1 : 0);
}
