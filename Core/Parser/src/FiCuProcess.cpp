#include "FiCuProcess.h"

#include "FiCu.h"
#include "FileTransfer.h"
#include "InitSignal.h"
#include "OSUtil.h"

FiCuProcess::FiCuProcess()
    : CuProcess({"FiCuProcess", "FI", 1, FileTransfer::UNIT_SIZE, 1, FileTransfer::UNIT_SIZE, 50, 10})
{
}

FiCuProcess::~FiCuProcess()
{
    // The units belong to the thread: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void FiCuProcess::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void FiCuProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        FileTransfer::createFolder();
    CuProcess::DefaultInitHandler(signal);
}

bool FiCuProcess::acceptBufferSizes(uint16_t outSize, uint16_t inSize)
{
    return outSize >= FileTransfer::UNIT_SIZE && inSize >= FileTransfer::UNIT_SIZE;
}

CuBase* FiCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new FiCu(controllerId, socketId, getTavokPid(), outSize, inSize, 1, this);
}
