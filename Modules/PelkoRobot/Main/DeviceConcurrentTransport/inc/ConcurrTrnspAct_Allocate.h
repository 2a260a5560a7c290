#pragma once

#include "ConcurrentTransportAction.h"

// A client's allocation job: allocate the robot (Job 1), release one handle (2), release all (3) or only
// ask (any other value). The allocation device answers with the results below. Used by the thread that
// holds it.
class ConcurrTrnspAct_Allocate : public ConcurrentTransportAction
{
    TYPED_OBJECT(ConcurrTrnspAct_Allocate)

public:
    enum : int32_t
    {
        JOB_ALLOCATE = 1,
        JOB_RELEASE = 2,
        JOB_RESET = 3,
    };

    ConcurrTrnspAct_Allocate();
    ConcurrTrnspAct_Allocate(int32_t job, int32_t handle, bool silentDenial, int32_t notifyPid,
                             int32_t clientPidAlternative);
    ~ConcurrTrnspAct_Allocate() override;

    // The base text, then the job, handle, denial mode, notified process and client key.
    std::string printParams(const std::string& indent) override;

    int32_t Job;
    bool SilentDenial;
    int32_t NotifyPID;
    int32_t requesterPID = -1;
    std::string holderClientID;
    int32_t handleCount = 0;
    int32_t issuedHandle = 0;
};
