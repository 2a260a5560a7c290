/*
 * Puts collecting output processes into a block and registers them with the trace server from
 * inside that block, undoing this in the destructor.
 */
#include "TraceTestSupport.h"

#include "OSUtil.h"

TraceBlockOutput::TraceBlockOutput(int32_t block, const char* name, int kind, bool withUsb) : block(block)
{
    outPid = OSUtil::CreateProcess(&output, "TraceTestOutput", 8000, 20, block, 0);
    OSUtil::StartProcess(outPid);
    if (withUsb)
    {
        usbPid = OSUtil::CreateProcess(&usbOutput, "TraceTestUsbOutput", 8000, 20, block, 0);
        OSUtil::StartProcess(usbPid);
    }
    Run([&] {
        TraceServer::RegisterBlock(block, name, kind, true);
        TraceServer::SetOutPID(outPid);
        if (usbPid != 0)
            TraceServer::SetUSBOutPID(usbPid);
    });
}

TraceBlockOutput::~TraceBlockOutput()
{
    // The outputs are set to 0 before their processes are killed below, so that the trace server
    // no longer names a process that is gone.
    Run([&] {
        TraceServer::ExecuteCommand("clear * all");
        TraceServer::SetOutPID(0);
        TraceServer::SetUSBOutPID(0);
        TraceServer::UnregisterBlock(block);
    });
    // Other processes, no time limit: the kills are never false.
    if (usbPid != 0)
        (void)OSUtil::KillProcess(usbPid);
    (void)OSUtil::KillProcess(outPid);
}
