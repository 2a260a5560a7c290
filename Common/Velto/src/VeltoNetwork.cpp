#include "VeltoNetwork.h"

#include <atomic>

#include "Assertion.h"
#include "CanTraceProcess.h"
#include "CmdLineParams.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilSignal.h"
#include "TextHelper.h"
#include "VeltoBibop.h"
#include "VeltoCtrl.h"
#include "VeltoDummySig.h"
#include "VeltoIf.h"
#include "VeltoRouterProc.h"
#include "VeltoRxProc.h"
#include "VeltoTxProc.h"

namespace
{
constexpr uint32_t BUS_STACK = 8192;
constexpr int BUS_PRIORITY = 18;
const char* const DEFAULT_PIPE = "\\\\.\\pipe\\VirtualCanPipe";

std::atomic<VeltoNetwork*> instance{nullptr};

int32_t CreateBusProcess(RunnableObject* owner, const char* name)
{
    return OSUtil::CreateProcess(owner, name, BUS_STACK, BUS_PRIORITY, 0, 0);
}
} // namespace

VeltoNetwork::VeltoNetwork() : VeltoNetwork(new VeltoIf(PipeNameOf(GetCmdLineParams()), PIPE_BUFFER_SIZE))
{
    trace = std::make_unique<CanTraceProcess>();
    tracePid = CreateBusProcess(trace.get(), "CanTraceProcess");
    trace->SetPid(tracePid);
}

VeltoNetwork::VeltoNetwork(VeltoIf* bus)
    : transmit(std::make_unique<VeltoTxProc>()), receive(std::make_unique<VeltoRxProc>()),
      router(std::make_unique<VeltoRouterProc>()), transmitPid(-1), receivePid(-1), routerPid(-1), busInterface(bus),
      tracePid(-1)
{
    VeltoNetwork* expected = nullptr;
    if (!instance.compare_exchange_strong(expected, this))
        PANIC("VeltoNetwork: 2nd instance");
    transmitPid = CreateBusProcess(transmit.get(), "VeltoTxProcess");
    receivePid = CreateBusProcess(receive.get(), "VeltoRxProcess");
    routerPid = CreateBusProcess(router.get(), "VeltoRouterProcess");
    bibop = std::make_unique<VeltoBibop>(routerPid);
}

VeltoNetwork::~VeltoNetwork()
{
    // Other processes, no time limit: never false.
    (void)OSUtil::KillProcess(routerPid);
    (void)OSUtil::KillProcess(transmitPid);
    (void)OSUtil::KillProcess(receivePid);
    if (tracePid != -1)
        (void)OSUtil::KillProcess(tracePid);
    busInterface.reset();
    bibop.reset();
    VeltoNetwork* expected = this;
    instance.compare_exchange_strong(expected, nullptr);
}

VeltoNetwork* VeltoNetwork::GetInstance()
{
    VeltoNetwork* network = instance.load();
    if (network == nullptr)
        PANIC("VeltoNetwork: not yet created");
    return network;
}

std::string VeltoNetwork::PipeNameOf(const std::string& commandLine)
{
    const CmdLineParams words(ToUpper(commandLine));
    for (size_t i = 0; i + 1 < words.GetWords().size(); ++i)
        if (words.GetWords()[i] == "/PIPE")
            return words.GetWords()[i + 1];
    return DEFAULT_PIPE;
}

bool VeltoNetwork::Start()
{
    transmit->SetBusInterface(busInterface.get());
    receive->Init(busInterface.get(), routerPid, transmitPid);
    router->Init(busInterface.get(), receivePid, transmitPid);
    // The router's transfers and the receive process's answers leave on their own threads unless
    // sending may wait for the transport.
    if (!busInterface->GetController()->WaitsInSend())
    {
        router->SetTransmitter(transmit.get());
        receive->SetTransmitter(transmit.get());
    }
    busInterface->Init(receivePid, transmitPid, routerPid);
    busInterface->SetReceiver(receive.get());
    receive->SetRouter(router.get());
    OSUtil::SetFastSem(0, receivePid);
    OSUtil::SetFastSem(0, transmitPid);
    OSUtil::Send(new VeltoDummySig, receivePid);
    OSUtil::StartProcess(transmitPid);
    OSUtil::StartProcess(receivePid);
    OSUtil::StartProcess(routerPid);
    if (tracePid != -1)
        OSUtil::StartProcess(tracePid);
    return true;
}

void VeltoNetwork::SetSlaveAdminPid(int32_t pid)
{
    router->SetSlaveAdminPid(pid);
}

void VeltoNetwork::SetPowerPid(int32_t pid)
{
    router->SetPowerPid(pid);
}
