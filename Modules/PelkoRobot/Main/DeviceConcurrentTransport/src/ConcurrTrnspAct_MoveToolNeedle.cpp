/*
 * Carries a needle Z-axis command to the transport device and keeps the request and its result
 * apart.
 */
#include "ConcurrTrnspAct_MoveToolNeedle.h"

ConcurrTrnspAct_MoveToolNeedle::ConcurrTrnspAct_MoveToolNeedle() : ConcurrTrnspAct_MoveToolNeedle(0, ZAxisNcbCmd()) {}

// Result starts as a copy of the request: with ZPos_um 5000, both show 5000 before anything is
// filled in.
ConcurrTrnspAct_MoveToolNeedle::ConcurrTrnspAct_MoveToolNeedle(int32_t handle, const ZAxisNcbCmd& command)
    : ConcurrentTransportAction(KIND_NEEDLE, "ConcurrTrnspAct_MoveToolNeedle"), Cmd(command), Result(command)
{
    this->handle = handle;
}

ConcurrTrnspAct_MoveToolNeedle::~ConcurrTrnspAct_MoveToolNeedle() = default;

std::string ConcurrTrnspAct_MoveToolNeedle::printParams(const std::string& indent)
{
    return ConcurrentTransportAction::printParams(indent) + " Cmd:    " + Cmd.toString() + " Result: " +
           Result.toString();
}
