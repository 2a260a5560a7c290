#pragma once

#include "ActionRequester.h"
#include "BLDCCombinedRampMoveAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "OSUtil.h"
#include "RunnableObject.h"

#include <mutex>
#include <string>
#include <vector>

// The share of one axis in a combined move.
inline CombinedRampMotorJob CombinedRampJob(BLDCMotorOpSeqDev* device, int32_t start, int32_t end, double speed,
                                            double acc)
{
    CombinedRampMotorJob job;
    job.device = device;
    job.Pos_Start_Cnts = start;
    job.Pos_End_Cnts = end;
    job.Speed_Max_CntsPerMs = speed;
    job.Acc_CntsPerMsMs = acc;
    return job;
}

// What came back of a combined move.
struct ReturnedCombinedMove
{
    int32_t umid = 0;
    int32_t reply = -1;
    int32_t flag = -1;
    std::string result;
};

// A requester process for combined moves: executes the new ones sent to it and records those that come
// back. Its handler runs on its own thread; any thread reads what it recorded.
class CRMRequester
{
    ActionRequester requester;

public:
    explicit CRMRequester(int32_t block) : requester(block, "CRMRequester"), pid(requester.pid) {}

    std::vector<ReturnedCombinedMove> Returned()
    {
        std::vector<ReturnedCombinedMove> moves;
        for (const ReturnedJob& back : requester.Returned())
            moves.push_back({back.umid, back.reply, back.resultFlag, back.endText});
        return moves;
    }

    const int32_t pid;
};
