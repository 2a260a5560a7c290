#pragma once

#include "SigBase.h"

#include <cstdint>
#include <string>

// The news to a refused requester that the robot is now its own: kept in the concurrent transport's wait
// list while the robot is held, then sent to NotifyPID with the handle issued. Only the thread that holds
// it touches it.
class ConcurrTrnspAllocationGranted : public SigBase
{
    TYPED_OBJECT(ConcurrTrnspAllocationGranted)

public:
    ConcurrTrnspAllocationGranted();
    ConcurrTrnspAllocationGranted(int32_t clientPid, int32_t notifyPid, const std::string& clientId, int32_t ecGroup,
                                  int32_t handle);
    ~ConcurrTrnspAllocationGranted() override;

    int32_t ClientPID = -1;
    int32_t NotifyPID = -1;
    std::string ClientID;
    int32_t ECGroup = 0;
    int32_t handle = 0;
};
