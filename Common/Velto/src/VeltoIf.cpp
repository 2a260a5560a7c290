#include "VeltoIf.h"

#include "Assertion.h"
#include "OSUtil.h"
#include "VeltoCtrl.h"
#include "VeltoDllCtrl.h"
#include "VeltoPipeCtrl.h"

VeltoIf::VeltoIf(VeltoCtrl* controller, uint32_t ringEntries)
    : ring(ringEntries), receivePid(-1), transmitPid(-1), routerPid(-1), wakeRequests(0), busState(STATE_NOT_STARTED),
      lanState(STATE_NOT_STARTED), controller(controller)
{
    for (std::atomic<bool>& local : localNodes)
        local.store(false);
}

VeltoIf::VeltoIf(const std::string& pipeName, uint32_t bufferSize)
    : VeltoIf(OSUtil::IsRunningInLibrary() ? static_cast<VeltoCtrl*>(new VeltoDllCtrl)
                                           : new VeltoPipeCtrl(pipeName, bufferSize))
{
}

VeltoIf::~VeltoIf() = default;

bool VeltoIf::Init(int32_t receive, int32_t transmit, int32_t router)
{
    receivePid.store(receive, std::memory_order_release);
    transmitPid.store(transmit, std::memory_order_release);
    routerPid.store(router, std::memory_order_release);
    controller->Attach(this);
    return true;
}

void VeltoIf::Start()
{
    SetBusState(STATE_STARTING);
    controller->Start();
}

void VeltoIf::ResetRxQueue()
{
    ring.Clear();
}

int VeltoIf::GetState()
{
    // Without LAN controller the LAN counts as offline.
    const int lan = STATE_OFFLINE;
    lanState.store(lan, std::memory_order_release);
    const int bus = controller->Supervise();
    SetBusState(bus);
    if (bus == STATE_ONLINE || lan == STATE_ONLINE)
        return STATE_ONLINE;
    if (bus == STATE_OFFLINE && lan == STATE_OFFLINE)
        return STATE_OFFLINE;
    if (bus == STATE_STARTING || lan == STATE_STARTING)
        return STATE_STARTING;
    return STATE_NOT_STARTED;
}

void VeltoIf::SetLocalNode(uint32_t node)
{
    if (node < VELTO_NODE_COUNT)
        localNodes[node].store(true, std::memory_order_release);
}

void VeltoIf::ClearLocalNode(uint32_t node)
{
    if (node < VELTO_NODE_COUNT)
        localNodes[node].store(false, std::memory_order_release);
}

bool VeltoIf::Send(const VeltoMessage& message)
{
    return GetBusState() == STATE_ONLINE && controller->Send(message);
}

bool VeltoIf::SendTo(const VeltoMessage& message, const std::string& medium)
{
    return medium == "CAN" && controller->Send(message);
}

bool VeltoIf::IsLanOnline() const
{
    return lanState.load(std::memory_order_acquire) == STATE_ONLINE;
}

bool VeltoIf::IsForLocalNode(uint16_t descriptor, uint8_t byte0) const
{
    VeltoMessage message;
    message.descriptor = descriptor;
    message.data[0] = byte0;
    if (VeltoMsgChannel(message) == 0 || !VeltoMsgIsDirected(message) || !VeltoTypeHasDestination(VeltoMsgType(message)))
        return true;
    // Node 31 names no node of this image: the table holds 0 to 30.
    const uint32_t destination = VeltoMsgDestination(message);
    return destination < VELTO_NODE_COUNT && localNodes[destination].load(std::memory_order_acquire);
}

const VeltoMessage* VeltoIf::CheckRxQueue()
{
    if (OSUtil::GetCurrentPid() != GetReceivePid())
    {
        PANIC("CheckRxQueue: to be used by VeltoRxProc only");
        return nullptr;
    }
    // Every stored message and every wake request gives the semaphore once, after the message or the
    // request is in place. A message that waits is taken without blocking, even when its count was lost
    // to the semaphore's maximum; its count may then come later and end a wait on an empty ring. Such a
    // wake is no reason to leave: only a kill or a wake request is, so the process never turns to its
    // signals while messages keep coming with no signal to wake it.
    bool running = true;
    for (;;)
    {
        if (!ring.IsEmpty())
        {
            if (OSUtil::GetFastSemValue(OSUtil::GetCurrentPid()) > 0)
                OSUtil::WaitFastSem(1, &running);
            return running ? &ring.Front() : nullptr;
        }
        uint32_t requests = wakeRequests.load(std::memory_order_acquire);
        while (requests > 0 && !wakeRequests.compare_exchange_weak(requests, requests - 1, std::memory_order_acq_rel))
        {
        }
        if (requests > 0)
            return nullptr;
        OSUtil::WaitFastSem(1, &running);
        if (!running)
            return nullptr;
    }
}

void VeltoIf::WakeReceiver()
{
    wakeRequests.fetch_add(1, std::memory_order_acq_rel);
    OSUtil::SignalFastSem(GetReceivePid());
}

void VeltoIf::ReleaseRxEntry()
{
    ring.Release();
}

bool VeltoIf::StoreReceived(const VeltoMessage& message)
{
    const bool stored = ring.Store(message);
    OSUtil::SignalFastSem(GetReceivePid());
    return stored;
}
