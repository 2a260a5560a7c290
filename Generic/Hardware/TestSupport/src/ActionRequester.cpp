/*
 * Runs a process that both launches actions and collects them: a new action is executed, and the
 * same object arriving later with other progress is copied into a list and freed. The mutex guards
 * that list, because the handler appends on its own thread while Returned and Finish copy it from
 * others. Finish recognises completion by the list growing.
 */
#include "ActionRequester.h"

#include "BLDCCombinedRampMoveAction.h"
#include "BLDCMotorAction.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "OpSeqActionGeneric.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

ActionRequester::ActionRequester(int32_t block, const char* name)
{
    pid = OSUtil::CreateProcess(this, name, 8000, 20, block, 0);
    OSUtil::StartProcess(pid);
}

ActionRequester::~ActionRequester() { (void)OSUtil::KillProcess(pid); }

void ActionRequester::sigHandler(SigBase* signal)
{
    auto* action = signalCast<OpSeqActionGeneric>(signal);
    if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
    {
        // No free on this path: execute passes the action on, and it is still needed when it comes
        // back.
        action->execute();
        return;
    }
    if (action != nullptr)
    {
        ReturnedJob back;
        back.reply = action->getReply();
        if (auto* motorAction = signalCast<BLDCMotorAction>(signal))
        {
            // Positional initialisation: the values must follow the member order of ReturnedJob.
            // The last two, 0 and the empty string, are filled only for combined moves.
            back = {motorAction->umid,          motorAction->job,          back.reply,
                    motorAction->encoderValue,  motorAction->resultValue,  motorAction->positionsText,
                    motorAction->replyText,     motorAction->startRecord.text2,
                    motorAction->transientMonitorWord, motorAction->driveObjectName, 0, std::string()};
        }
        else if (auto* combined = signalCast<BLDCCombinedRampMoveAction>(signal))
        {
            back.umid = combined->umid;
            back.resultFlag = combined->transientMonitorResultFlag;
            back.endText = combined->endRecord.text2;
        }
        std::lock_guard<std::mutex> guard(mutex);
        returned.push_back(std::move(back));
    }
    signal->free();
}

std::vector<ReturnedJob> ActionRequester::Returned()
{
    std::lock_guard<std::mutex> guard(mutex);
    return returned;
}

ReturnedJob ActionRequester::Finish(OpSeqActionGeneric* action, const std::function<void()>& step)
{
    // Counted before the send, since a fast action could otherwise be recorded first and the wait
    // would miss it. With 2 entries before, the answer is back[2], so only one action may be
    // outstanding at a time.
    const size_t before = Returned().size();
    OSUtil::Send(action, pid);
    EXPECT_TRUE(WaitUntil([&] {
        if (step)
            step();
        return Returned().size() > before;
    })) << "the action did not come back";
    const std::vector<ReturnedJob> back = Returned();
    if (back.size() > before)
        return back[before];
    ReturnedJob none;
    none.reply = -1;
    return none;
}
