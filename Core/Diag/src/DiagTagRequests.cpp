#include "DiagTagRequests.h"

#include "Assertion.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "TagActivationCmdSig.h"
#include "TagStatusCmdSig.h"

int32_t DiagTagRequests::findTagHandler()
{
    int32_t pid = -1;
    if (!OSUtil::Hunt("TagHandler", 0, &pid, nullptr))
    {
        PANIC("TagHandler not found");
        return -1;
    }
    return pid;
}

bool DiagTagRequests::activate(int32_t tagHandler, const std::string& tagName)
{
    auto* request = new TagActivationCmdSig(tagName);
    request->setJob(0);
    TagActivationCmdSig* answer = ask(tagHandler, request);
    const bool present = answer->getResult() == 0;
    answer->free();
    return present;
}

void DiagTagRequests::waitForTag(int32_t tagHandler, const std::string& tagName, uint32_t& waited)
{
    auto* request = new TagStatusCmdSig(tagName);
    request->Send(tagHandler);
    for (;;)
    {
        OSUtil::Delay(POLL_STEP_MS);
        waited += POLL_STEP_MS;
        const int filter[] = {1, static_cast<int>(TagStatusCmdSig::classId())};
        auto* answer = static_cast<TagStatusCmdSig*>(OSUtil::Receive(filter, OSUtil::RECEIVE_WAIT_FOREVER));
        const int32_t status = answer->getStatus();
        if (waited >= POLL_LIMIT_MS || status == STATUS_READY || status == STATUS_ERROR)
        {
            answer->free();
            return;
        }
        answer->Send(tagHandler);
    }
}
