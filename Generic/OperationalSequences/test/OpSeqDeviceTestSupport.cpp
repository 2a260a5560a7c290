/*
 * Provides the scripted device, the requester process and the host that the device tests are built
 * from. An action starts at the requester, which executes it there; the device's doAction then
 * logs it and finishes it, starts its sub-action or leaves it waiting, and the finished action
 * returns to the requester, which records and frees it. Releases and aborts take the same way
 * through the requester, so they stay behind the requests sent earlier. Logs are written on
 * process threads and read by the test, so each is guarded by a mutex.
 */
#include "OpSeqDeviceTestSupport.h"

#include "EventSignal.h"
#include "OpSeqDeviceParallel.h"
#include "OpSeqDeviceSerial.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(TestDeviceAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "TestDeviceAction",
                    &newTypedObject<TestDeviceAction>)

void TestDeviceAction::execute()
{
    OpSeqActionExecuted::execute();
    if (device == nullptr)
        sendToDevice(-1, nullptr, "none");
    else
        device->sendAction(this);
}

TestDevice::TestDevice(bool queueForeignRequests, uint32_t channels, const char* name, bool lockable)
    : OpSeqDeviceGeneric(queueForeignRequests, channels, name, lockable, false)
{
}

TestDeviceAction* TestDevice::NewAction(int32_t tag, int32_t plan, uint32_t channel)
{
    auto* action = new TestDeviceAction();
    action->device = this;
    action->plan = plan;
    action->setParam(tag);
    action->setChannel(static_cast<int32_t>(channel));
    return action;
}

void TestDevice::doAction(uint32_t channel, bool abortRequested)
{
    // The device works with TestDeviceAction only: the cast result is used unchecked, so no other
    // class of action may be sent to it.
    auto* action = signalCast<TestDeviceAction>(getCurrentAction(channel));
    const int32_t state = getState(channel);
    {
        std::lock_guard<std::mutex> guard(mutex);
        log.push_back(std::to_string(action->getParam()) + "@" + std::to_string(channel) + ":" + std::to_string(state) +
                      (abortRequested ? "!" : ""));
    }
    // A plan of 7 finishes the action with reply 7 in this same call. A HOLD action falls through
    // both branches and keeps the channel busy until handleEvent finishes it, even when an abort
    // is requested.
    if (action->plan >= 0)
    {
        finishAction(action->plan, channel);
        return;
    }
    if (action->plan == TestDeviceAction::SUB)
    {
        if (state == 0)
        {
            // State 0 is the first call for the action. The pointer is cleared before the
            // sub-action is handed over, so the action no longer refers to it; the next call has
            // another state and finishes the action.
            OpSeqAction* sub = action->sub;
            action->sub = nullptr;
            executeSubAction(sub, channel);
            return;
        }
        finishAction(abortRequested ? OpSeqAction::RE_ABORTED : getReturnedAction(channel)->getReply(), channel);
    }
}

void TestDevice::handleEvent(EventSignal* signal)
{
    // A negative number becomes a huge unsigned one and fails the channel check, which comes
    // before isIdle() is asked. A release for an idle channel is ignored and not remembered, so a
    // test must see the action in the log before it releases it.
    const auto channel = static_cast<uint32_t>(signal->getEventId());
    if (signal->getEventType() == getName()[0] && channel < getChannelCount() && !isIdle(channel))
        finishAction(signal->getParameter(), channel);
}

std::vector<std::string> TestDevice::Log()
{
    std::lock_guard<std::mutex> guard(mutex);
    return log;
}

Requester::Requester(int32_t block)
{
    // Done in the body, when all members exist, because the handler can run as soon as the process
    // is started.
    pid = OSUtil::CreateProcess(this, "Requester", 8000, 20, block, 0);
    OSUtil::StartProcess(pid);
}

Requester::~Requester()
{
    (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
}

void Requester::sigHandler(SigBase* signal)
{
    auto* action = signalCast<OpSeqAction>(signal);
    if (action == nullptr)
    {
        // The sender tells the two directions apart: an AbortEnd from the test is passed on, and
        // the same signal coming back from the device process is recorded and freed.
        if (signal->getSender() == forwardTo)
        {
            std::lock_guard<std::mutex> guard(mutex);
            signalsBack.push_back(signal->getType().getName());
            signal->free();
            return;
        }
        signal->Send(forwardTo);
        return;
    }
    if (action->getProgress() == OpSeqAction::PROGRESS_NEW)
    {
        action->execute();
        return;
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        returned.push_back(std::to_string(action->getParam()) + ":" + std::to_string(action->getReply()));
    }
    action->free();
}

void Requester::Execute(OpSeqAction* action)
{
    OSUtil::Send(action, pid);
}

std::vector<std::string> Requester::SignalsBack()
{
    std::lock_guard<std::mutex> guard(mutex);
    return signalsBack;
}

std::vector<std::string> Requester::Returned()
{
    std::lock_guard<std::mutex> guard(mutex);
    return returned;
}

bool Requester::WaitForCount(size_t count)
{
    return WaitUntil([&] { return Returned().size() >= count; }, std::to_string(count) + " returned actions");
}

DeviceHost::DeviceHost(std::vector<OpSeqDeviceGeneric*> devices, const char* name, int32_t inBlock, bool withLocking,
                       bool runInit)
    : block(inBlock != 0 ? inBlock : OSUtil::CreateBlock("OpSeqDeviceTest", 0, "", true)), ownBlock(inBlock == 0)
{
    RunInProcess(block, [&] {
        // The init signal is set only while the process is constructed. The devices are added
        // before the start, and phase 1 comes last, unless the test wants to run it itself with
        // init.
        init = new InitSignal(block, 0);
        AppProcess::SetInitSignal(init);
        process = std::make_unique<OpSeqDeviceProcess>(name, !withLocking, 25);
        AppProcess::SetInitSignal(nullptr);
        for (OpSeqDeviceGeneric* device : devices)
            process->addDevice(device);
        process->Start();
        if (runInit)
            runInitPhase(1, init);
    });
    requester = std::make_unique<Requester>(block);
    requester->forwardTo = process->GetPid();
}

DeviceHost::~DeviceHost()
{
    // The requester goes first, so that it passes nothing more on to a process that is ending. The
    // sequencing devices are destroyed in the block they belong to, and the block is killed last,
    // and only if it was made here.
    requester.reset();
    RunInProcess(block, [&] {
        process.reset();
        OpSeqDeviceSerial::destroyInstance();
        OpSeqDeviceParallel::destroyInstance();
    });
    if (init != nullptr)
        init->free();
    if (ownBlock)
        OSUtil::KillBlock(block);
}

void DeviceHost::Release(uint32_t channel, int32_t result, char type)
{
    OSUtil::Send(new EventSignal(type, static_cast<int32_t>(channel), result, 0, false), requester->pid);
}

void DeviceHost::Abort(SigBase* signal)
{
    OSUtil::Send(signal, requester->pid);
}
