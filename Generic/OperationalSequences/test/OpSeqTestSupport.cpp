/*
 * A device process takes job actions from its queue and either finishes them at once or parks them
 * until a ProbeSig arrives. The list of parked actions needs no lock: the handler uses it on the
 * device's thread, and the destructor touches it after that process has been killed.
 */
#include "OpSeqTestSupport.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TestJobAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "TestJobAction",
                    &newTypedObject<TestJobAction>)

#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"

LeafDevice::LeafDevice(int32_t block, const char* name)
{
    pid = OSUtil::CreateProcess(this, name, 8000, 20, block, 0);
    OSUtil::StartProcess(pid);
}

LeafDevice::~LeafDevice()
{
    (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
    for (TestJobAction* action : holding)
        action->free();
}

void LeafDevice::sigHandler(SigBase* signal)
{
    if (auto* probe = signalCast<ProbeSig>(signal))
    {
        // A probe that finds nothing parked is dropped and not remembered, so a test has to see
        // held above 0 before it calls Release.
        if (!holding.empty())
        {
            // The oldest parked action leaves first.
            TestJobAction* action = holding.front();
            holding.erase(holding.begin());
            --held;
            action->finish(probe->value);
        }
        probe->free();
        return;
    }
    auto* action = signalCast<TestJobAction>(signal);
    if (action == nullptr)
    {
        signal->free();
        return;
    }
    // The device that receives an action takes its flag, so that it comes back as a sub-action.
    action->takeJustExecuted();
    ++received;
    if (action->result == TestJobAction::HOLD)
    {
        holding.push_back(action);
        ++held;
        return;
    }
    action->finish(action->result);
}

TestJobAction* LeafDevice::NewAction(int32_t result)
{
    auto* action = new TestJobAction();
    action->hostPid = pid;
    action->result = result;
    return action;
}

void LeafDevice::Release(int32_t result)
{
    OSUtil::Send(new ProbeSig(result), pid);
}
