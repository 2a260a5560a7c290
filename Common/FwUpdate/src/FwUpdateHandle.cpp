#include "FwUpdateHandle.h"

#include "FwUpdateDataSig.h"
#include "FwUpdateResetSig.h"
#include "OSUtil.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"

FwUpdateHandle::FwUpdateHandle(int32_t reportPid, FwUpdateProc::WaitFunction wait)
    : process(reportPid, std::move(wait)),
      pid(OSUtil::CreateProcess(&process, PROCESS_NAME, STACK_SIZE, PRIORITY, 0, 0))
{
}

FwUpdateHandle::~FwUpdateHandle()
{
    // Another process, no time limit: the kill is never false.
    (void)OSUtil::KillProcess(pid);
}

void FwUpdateHandle::start()
{
    OSUtil::StartProcess(pid);
}

void FwUpdateHandle::sendData(const uint8_t* data, uint16_t length)
{
    SigBase* signal = new FwUpdateDataSig(data, length);
    if (OSUtil::SendSynchronousSignal(signal, pid, nullptr, OSUtil::RECEIVE_WAIT_FOREVER) == OSUtil::SYNC_RETURNED)
        signal->free();
}

void FwUpdateHandle::sendReset()
{
    OSUtil::Send(new FwUpdateResetSig, pid);
}
