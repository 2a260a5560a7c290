#include "VeltoNode.h"

#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "VeltoNetwork.h"
#include "VeltoNmtProc.h"
#include "VeltoStartSig.h"

VeltoNode::VeltoNode()
    : process(std::make_unique<VeltoNmtProc>()), pid(OSUtil::CreateProcess(process.get(), "VeltoNmtProcess", 8192, 18, 0, 0))
{
}

VeltoNode::~VeltoNode()
{
    (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
}

bool VeltoNode::Start(bool hostsSlaves)
{
    const VeltoNetwork* network = VeltoNetwork::GetInstance();
    process->Setup(network->GetRouterPid(), hostsSlaves);
    process->SetRouter(network->GetRouter());
    OSUtil::StartProcess(pid);
    return true;
}

void VeltoNode::SendStart()
{
    OSUtil::Send(new VeltoStartSig, pid);
}

void VeltoNode::DeclareDeviceAttribute(uint16_t bits)
{
    process->DeclareDeviceAttribute(bits);
}
