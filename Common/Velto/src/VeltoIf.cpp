#include "VeltoIf.h"

#include "Assertion.h"
#include "CmdLineParams.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilHost.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "TextHelper.h"
#include "VeltoCanCtrl.h"
#include "VeltoCtrl.h"
#include "VeltoDllCtrl.h"
#include "VeltoLanCtrl.h"
#include "VeltoPipeCtrl.h"
#include "VeltoRxProc.h"

namespace
{
constexpr uint32_t LAN_STACK = 8192;
constexpr int LAN_PRIORITY = 18;

// "/NOCAP" anywhere in the command line, also inside a longer word.
bool LanSuppressed()
{
    return ToUpper(GetCmdLineParams()).find("/NOCAP") != std::string::npos;
}
} // namespace

VeltoIf::VeltoIf(VeltoCtrl* controller, VeltoLanCtrl* lan, uint32_t ringEntries)
    : ring(ringEntries), lanRing(ringEntries), lastFromLan(false), receivePid(-1), transmitPid(-1), routerPid(-1),
      wakeRequests(0), noticesPending(0), busState(STATE_NOT_STARTED), lanState(STATE_NOT_STARTED),
      controller(controller), lanController(lan), lanPid(-1), receiver(nullptr)
{
    for (std::atomic<bool>& local : localNodes)
        local.store(false);
}

VeltoIf::VeltoIf(VeltoCtrl* controller, uint32_t ringEntries) : VeltoIf(controller, nullptr, ringEntries) {}

VeltoIf::VeltoIf(const std::string& pipeName, uint32_t bufferSize)
    : VeltoIf(OSUtil::IsRunningInLibrary() ? static_cast<VeltoCtrl*>(new VeltoDllCtrl)
                                           : new VeltoPipeCtrl(pipeName, bufferSize),
              LanSuppressed() ? nullptr : new VeltoLanCtrl)
{
}

VeltoIf::VeltoIf(DriverBase* driver, uint32_t unit)
    : VeltoIf(new VeltoCanCtrl(driver, unit), [] {
          int32_t ipStack = 0;
          return LanSuppressed() || !OSUtil::Hunt("ip_stack", 0, &ipStack, nullptr) ? nullptr : new VeltoLanCtrl;
      }())
{
}

VeltoIf::~VeltoIf()
{
    controller.reset();
    // Another process, no time limit: never false.
    if (lanPid != -1)
        (void)OSUtil::KillProcess(lanPid);
    lanController.reset();
}

bool VeltoIf::Init(int32_t receive, int32_t transmit, int32_t router)
{
    receivePid.store(receive, std::memory_order_release);
    transmitPid.store(transmit, std::memory_order_release);
    routerPid.store(router, std::memory_order_release);
    controller->Attach(this);
    if (lanController)
    {
        lanPid = OSUtil::CreateProcess(lanController.get(), "HybridCanConnection", LAN_STACK, LAN_PRIORITY, 0, 0);
        lanController->Attach(this);
        OSUtil::StartProcess(lanPid);
    }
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
    const int lan = lanController ? lanController->Supervise() : STATE_OFFLINE;
    lanState.store(lan, std::memory_order_release);
    // A controller whose state another thread sets (the pipe's receiving thread) may answer a state that
    // has changed meanwhile: it is taken only over the state it was asked in.
    const int asked = GetBusState();
    (void)ChangeBusState(asked, controller->Supervise());
    const int bus = GetBusState();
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
    const bool onBus = GetBusState() == STATE_ONLINE && controller->Send(message);
    const bool onLan = IsLanOnline() && lanController->Send(message);
    return onBus || onLan;
}

bool VeltoIf::SendTo(const VeltoMessage& message, const std::string& medium)
{
    if (medium == "LAN")
        return lanController && lanController->Send(message);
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
    // to the semaphore's maximum; its count may then come later and end a wait on empty rings. Such a
    // wake is no reason to leave: only a kill or a wake request is, so the process never turns to its
    // signals while messages keep coming with no signal to wake it.
    bool running = true;
    for (;;)
    {
        if ((!ring.IsEmpty() || !lanRing.IsEmpty()) && noticesPending.load(std::memory_order_acquire) == 0)
        {
            if (OSUtil::GetFastSemValue(OSUtil::GetCurrentPid()) > 0)
                OSUtil::WaitFastSem(1, &running);
            return running ? NextEntry() : nullptr;
        }
        uint32_t requests = wakeRequests.load(std::memory_order_acquire);
        while (requests > 0 && !wakeRequests.compare_exchange_weak(requests, requests - 1, std::memory_order_acq_rel))
        {
        }
        // A notice is on its way: the messages wait for it.
        if (requests > 0 || noticesPending.load(std::memory_order_acquire) != 0)
            return nullptr;
        OSUtil::WaitFastSem(1, &running);
        if (!running)
            return nullptr;
    }
}

const VeltoMessage* VeltoIf::NextEntry()
{
    // The LAN ring goes first after a bus message.
    if (ring.IsEmpty() || !lastFromLan)
    {
        if (!lanRing.IsEmpty())
        {
            lastFromLan = true;
            return &lanRing.Front();
        }
    }
    else
        lastFromLan = false;
    return &ring.Front();
}

void VeltoIf::WakeReceiver()
{
    noticesPending.fetch_add(1, std::memory_order_acq_rel);
    wakeRequests.fetch_add(1, std::memory_order_acq_rel);
    OSUtil::SignalFastSem(GetReceivePid());
}

void VeltoIf::NoticeHandled()
{
    uint32_t pending = noticesPending.load(std::memory_order_acquire);
    while (pending > 0 && !noticesPending.compare_exchange_weak(pending, pending - 1, std::memory_order_acq_rel))
    {
    }
}

void VeltoIf::ReleaseRxEntry()
{
    if (lastFromLan)
        lanRing.Release();
    else
        ring.Release();
}

bool VeltoIf::StoreReceived(const VeltoMessage& message)
{
    // Only the bus controller fills this ring: when it is empty every earlier message is handled. A
    // notice of the router that has not been handled yet comes first.
    if (receiver != nullptr && GetBusState() == STATE_ONLINE && ring.IsEmpty() && lanRing.IsEmpty() &&
        noticesPending.load(std::memory_order_acquire) == 0 && receiver->HandleAtOnce(message))
        return true;
    const bool stored = ring.Store(message);
    OSUtil::SignalFastSem(GetReceivePid());
    return stored;
}

bool VeltoIf::StoreLanReceived(const VeltoMessage& message)
{
    const bool stored = lanRing.Store(message);
    OSUtil::SignalFastSem(GetReceivePid());
    return stored;
}
