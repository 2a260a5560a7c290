#pragma once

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
class CRMRequester : public RunnableObject
{
public:
    explicit CRMRequester(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "CRMRequester", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~CRMRequester() override { (void)OSUtil::KillProcess(pid); }

    void sigHandler(SigBase* signal) override
    {
        auto* action = signalCast<BLDCCombinedRampMoveAction>(signal);
        if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            action->execute();
            return;
        }
        if (action != nullptr)
        {
            std::lock_guard<std::mutex> guard(mutex);
            returned.push_back({action->umid, action->getReply(), action->transientMonitorResultFlag,
                                action->endRecord.text2});
        }
        signal->free();
    }
    std::vector<ReturnedCombinedMove> Returned()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return returned;
    }

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<ReturnedCombinedMove> returned;
};
