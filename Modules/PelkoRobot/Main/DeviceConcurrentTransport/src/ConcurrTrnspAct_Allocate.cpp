/*
 * Carries one allocation job as an action; its KIND_ALLOCATE makes the base's execute() send it to
 * the allocation device instead of the transport.
 */
#include "ConcurrTrnspAct_Allocate.h"

// The -1 for the alternative PID makes clientKey() fall back to the sender.
ConcurrTrnspAct_Allocate::ConcurrTrnspAct_Allocate() : ConcurrTrnspAct_Allocate(0, 0, false, -1, -1) {}

ConcurrTrnspAct_Allocate::ConcurrTrnspAct_Allocate(int32_t job, int32_t handle, bool silentDenial, int32_t notifyPid,
                                                   int32_t clientPidAlternative)
    : ConcurrentTransportAction(KIND_ALLOCATE, "ConcurrTrnspAct_Allocate"), Job(job), SilentDenial(silentDenial),
      NotifyPID(notifyPid)
{
    // handle and ClientPID_Alternative belong to the base class, so they are assigned here, not in
    // the initializer list.
    this->handle = handle;
    ClientPID_Alternative = clientPidAlternative;
}

ConcurrTrnspAct_Allocate::~ConcurrTrnspAct_Allocate() = default;

std::string ConcurrTrnspAct_Allocate::printParams(const std::string& indent)
{
    return ConcurrentTransportAction::printParams(indent) + ", Job=" + std::to_string(Job) +
           ", Client handle=" + std::to_string(handle) + ", SilentDenial " + std::to_string(SilentDenial ? 1 : 0) +
           ", Notify PID=" + std::to_string(NotifyPID) +
           ", ClientPID_Alternative=" + std::to_string(ClientPID_Alternative);
}
