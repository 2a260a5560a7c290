#include "Broadcast.h"

#include <mutex>

#include "AbortSignal.h"
#include "BlockMap/BlockMap.h"
#include "BroadcastRegistrationSignal.h"
#include "BroadcastSignal.h"
#include "HexPid.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "Trace.h"

namespace
{
TraceScope registrationScope("Broadcast_Registration");
TraceScope abortRequestScope("Broadcast_RequestAbort");
TraceScope broadcastRequestScope("Broadcast_RequestBroadcast");

constexpr uint8_t BROADCAST_PRIORITY = 23;
constexpr uint32_t BROADCAST_STACK_SIZE = 8000;

// The Broadcast process of each block. Cores are built and torn down on their own threads while the
// processes of other cores look their Broadcast process up, so the table is locked.
struct BroadcastRegistry
{
    std::mutex lock;
    BlockMap<int32_t> pids;
};

BroadcastRegistry& registry()
{
    static BroadcastRegistry instance;
    return instance;
}

void sendRegistration(bool reg, bool fast, int32_t group)
{
    auto* registration = new BroadcastRegistrationSignal(group);
    registration->setRegister(reg);
    registration->setFast(fast);
    OSUtil::Send(registration, BroadcastPid());
}
}  // namespace

void BroadcastRegister(bool fast, int32_t group)
{
    sendRegistration(true, fast, group);
}

void BroadcastDeregister(int32_t group)
{
    sendRegistration(false, false, group);
}

int32_t BroadcastPid()
{
    const int32_t block = OSUtil::GetCurrentBlock();
    BroadcastRegistry& table = registry();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.pids.Contains(block) ? table.pids.Get(block) : 0;
}

Broadcast::Broadcast()
    : AppProcess("Broadcast", BROADCAST_PRIORITY, BROADCAST_STACK_SIZE, 0), block(OSUtil::GetCurrentBlock())
{
    BroadcastRegistry& table = registry();
    std::lock_guard<std::mutex> guard(table.lock);
    table.pids.Insert(block, GetPid());
}

Broadcast::~Broadcast()
{
    // The groups are used on the process's thread, which must be gone before they are.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    BroadcastRegistry& table = registry();
    std::lock_guard<std::mutex> guard(table.lock);
    table.pids.Remove(block);
}

void Broadcast::sigHandler(SigBase* signal)
{
    if (auto* registration = signalCast<BroadcastRegistrationSignal>(signal))
    {
        handleRegistration(*registration);
        registration->free();
    }
    else if (auto* abortRequest = signalCast<AbortRequest>(signal))
    {
        TRACE_STREAM(abortRequestScope, 1,
                     "BRDC: recv AbortRequest (request by 0x" << HexPid{abortRequest->getSender()}
                                                               << ", reason=" << abortRequest->getReason() << ")");
        handleRequest(BroadcastGroup::ABORT_GROUP, abortRequest->getReason(), abortRequest->getRequester());
        abortRequest->Finalize();
    }
    else if (auto* abortEnd = signalCast<AbortEnd>(signal))
    {
        handleEnd(BroadcastGroup::ABORT_GROUP, abortEnd->getSender());
        abortEnd->free();
    }
    else if (auto* broadcastRequest = signalCast<BroadcastRequest>(signal))
    {
        TRACE_STREAM(broadcastRequestScope, 1,
                     "BRDC: recv BroadcastRequest (request by 0x" << HexPid{broadcastRequest->getSender()} << ", reason="
                                                                   << broadcastRequest->getReason() << ")");
        handleRequest(broadcastRequest->getGroup(), broadcastRequest->getReason(), broadcastRequest->getRequester());
        broadcastRequest->Finalize();
    }
    else if (auto* broadcastEnd = signalCast<BroadcastEnd>(signal))
    {
        handleEnd(broadcastEnd->getGroup(), broadcastEnd->getSender());
        broadcastEnd->free();
    }
    else
    {
        handleSystemSignal(signal);
    }
}

void Broadcast::handleRegistration(const BroadcastRegistrationSignal& registration)
{
    const int32_t group = registration.getGroup();
    const int32_t sender = registration.getSender();
    TRACE_STREAM(registrationScope, 1,
                 "BRDC: recv BroadcastRegistration " << (registration.isRegister() ? "REG" : "DEREG") << " from 0x"
                                                     << HexPid{sender} << " for group=" << group);
    auto entry = groups.find(group);
    if (entry == groups.end())
    {
        TRACE_STREAM(registrationScope, 1, "BRDC:      group (id=" << group << ") created");
        entry = groups.emplace(group, BroadcastGroup(group)).first;
    }
    if (registration.isRegister())
        entry->second.Register(sender, registration.isFast());
    else
        entry->second.Deregister(sender);
}

void Broadcast::handleRequest(int32_t group, uint32_t reason, int32_t requester)
{
    auto entry = groups.find(group);
    if (entry != groups.end())
        entry->second.Distribute(reason, requester);
}

void Broadcast::handleEnd(int32_t group, int32_t sender)
{
    auto entry = groups.find(group);
    if (entry != groups.end())
        entry->second.CollectEnd(sender);
}
