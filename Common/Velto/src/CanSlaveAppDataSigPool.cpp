#include "CanSlaveAppDataSigPool.h"

#include "CanSlaveAppSig.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"

CanSlaveAppDataSigPool::CanSlaveAppDataSigPool(size_t size) : size(size)
{
    idle.reserve(size);
}

CanSlaveAppDataSigPool::~CanSlaveAppDataSigPool()
{
    for (CanSlaveAppDataSig* signal : idle)
        signal->free();
}

void CanSlaveAppDataSigPool::send(int32_t proxyPid, uint8_t group, uint8_t command, const uint8_t* data,
                                  uint8_t length)
{
    CanSlaveAppDataSig* signal = nullptr;
    if (idle.empty())
        signal = new CanSlaveAppDataSig();
    else
    {
        signal = idle.back();
        idle.pop_back();
    }
    signal->refill(group, command, data, length);
    signal->clientPid = OSUtil::GetCurrentPid();
    OSUtil::Send(signal, proxyPid);
}

bool CanSlaveAppDataSigPool::takeBack(CanSlaveAppDataSig* signal)
{
    if (signal->channel != CanSlaveAppDataSig::HOST_TO_SLAVE_CHANNEL || signal->clientPid != OSUtil::GetCurrentPid())
        return false;
    if (idle.size() < size)
        idle.push_back(signal);
    else
        signal->free();
    return true;
}
