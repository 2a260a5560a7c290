/*
 * Holds the data of one granted allocation, namely the client's and the notified PID, the client's
 * ID, its group and the handle, as a signal without behaviour of its own.
 */
#include "ConcurrTrnspAllocationGranted.h"

ConcurrTrnspAllocationGranted::ConcurrTrnspAllocationGranted() = default;

ConcurrTrnspAllocationGranted::ConcurrTrnspAllocationGranted(int32_t clientPid, int32_t notifyPid,
                                                             const std::string& clientId, int32_t ecGroup,
                                                             int32_t handle)
    : ClientPID(clientPid), NotifyPID(notifyPid), ClientID(clientId), ECGroup(ecGroup), handle(handle)
{
}

ConcurrTrnspAllocationGranted::~ConcurrTrnspAllocationGranted() = default;
