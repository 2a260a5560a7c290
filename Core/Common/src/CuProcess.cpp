#include "CuProcess.h"

#include "AllocCuSig.h"
#include "Assertion.h"
#include "CloseCuSig.h"
#include "CuBase.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OpenCuSig.h"
#include "RegCuSig.h"
#include "SignalHandle.h"
#include "TavokSig.h"

#include <algorithm>

namespace
{
constexpr int32_t REGISTRATION_PHASE = 1;
constexpr int32_t TEARDOWN_PHASE = 6;

size_t countOfController(const std::map<uint32_t, std::unique_ptr<CuBase>>& map, int32_t controllerId)
{
    size_t count = 0;
    for (const auto& entry : map)
    {
        if (entry.second->getControllerId() == controllerId)
            ++count;
    }
    return count;
}
}  // namespace

CuProcess::CuProcess(const Config& config)
    : AppProcess(config.processName, PRIORITY, STACK_SIZE, 0), config(config)
{
}

CuProcess::~CuProcess()
{
    // The units run on the process's thread: it ends before they go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void CuProcess::DefaultHandler(SigBase* signal)
{
    if (auto* alloc = signalCast<AllocCuSig>(signal))
        handleAlloc(alloc);
    else if (auto* open = signalCast<OpenCuSig>(signal))
        handleOpen(open);
    else if (auto* close = signalCast<CloseCuSig>(signal))
        handleClose(close);
    else if (auto* unit = signalCast<TavokSig>(signal))
        handleUnit(unit);
    else
        AppProcess::DefaultHandler(signal);
}

void CuProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == REGISTRATION_PHASE)
    {
        tavokPid = signal->getPid("Tavok");
        auto* registration = new RegCuSig();
        registration->setName(config.cuName);
        registration->setBuffers(config.outBufferCount, config.outBufferSize, config.inBufferCount,
                                 config.inBufferSize);
        registration->setOwnerPid(GetPid());
        registration->Send(tavokPid);
    }
    signal->sendNext();
}

void CuProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == TEARDOWN_PHASE)
    {
        while (!openCus.empty())
            closeAndErase(openCus, openCus.begin());
        pendingCus.clear();
    }
    signal->sendNext();
}

bool CuProcess::acceptBufferSizes(uint16_t outSize, uint16_t inSize)
{
    return outSize == config.outBufferSize && inSize == config.inBufferSize;
}

CuBase* CuProcess::findCu(uint32_t socketId) const
{
    auto found = openCus.find(socketId);
    return found != openCus.end() ? found->second.get() : nullptr;
}

void CuProcess::collectCus(std::vector<CuBase*>& cus) const
{
    cus.clear();
    for (const auto& entry : openCus)
        cus.push_back(entry.second.get());
}

void CuProcess::collectCusOfController(int32_t controllerId, std::vector<CuBase*>& cus) const
{
    cus.clear();
    for (const auto& entry : openCus)
    {
        if (entry.second->getControllerId() == controllerId)
            cus.push_back(entry.second.get());
    }
}

uint8_t CuProcess::countCusOfController(int32_t controllerId) const
{
    return static_cast<uint8_t>(countOfController(openCus, controllerId));
}

bool CuProcess::withinLimits(int32_t controllerId) const
{
    if (config.maxCus != 0 && pendingCus.size() + openCus.size() >= config.maxCus)
        return false;
    if (config.maxCusPerController != 0 &&
        countOfController(pendingCus, controllerId) + countOfController(openCus, controllerId) >=
            config.maxCusPerController)
        return false;
    return true;
}

void CuProcess::handleAlloc(AllocCuSig* signal)
{
    const int32_t controllerId = signal->getCid();
    const uint32_t socketId = signal->getNewSid();
    bool granted = false;
    if (withinLimits(controllerId))
    {
        const uint16_t outSize = std::min(signal->getOutBufferSize(), config.outBufferSize);
        const uint16_t inSize = std::min(signal->getInBufferSize(), config.inBufferSize);
        const bool accepted = acceptBufferSizes(outSize, inSize);
        signal->setOutBufferSize(outSize);
        signal->setInBufferSize(inSize);
        if (accepted && !pendingCus.contains(socketId) && !openCus.contains(socketId))
        {
            if (CuBase* cu = createCu(controllerId, socketId, outSize, inSize))
            {
                pendingCus.emplace(socketId, std::unique_ptr<CuBase>(cu));
                granted = true;
            }
        }
    }
    if (!granted)
        signal->reject();
    signal->ReturnToSender();
}

void CuProcess::handleOpen(OpenCuSig* signal)
{
    SignalHandle<OpenCuSig> held(signal);
    auto pending = pendingCus.find(signal->getSid());
    if (pending == pendingCus.end())
    {
        PANIC("Open for unknown CU");
        return;
    }
    CuBase* cu = pending->second.get();
    openCus.emplace(pending->first, std::move(pending->second));
    pendingCus.erase(pending);
    cu->onOpen();
}

void CuProcess::handleClose(CloseCuSig* signal)
{
    SignalHandle<CloseCuSig> held(signal);
    auto open = openCus.find(signal->getSid());
    if (open != openCus.end())
    {
        closeAndErase(openCus, open);
        return;
    }
    auto pending = pendingCus.find(signal->getSid());
    if (pending != pendingCus.end())
        closeAndErase(pendingCus, pending);
}

void CuProcess::handleUnit(TavokSig* signal)
{
    SignalHandle<TavokSig> held(signal);
    if (CuBase* cu = findCu(signal->getSid()))
        cu->handle(held.release());
}

void CuProcess::closeAndErase(CuMap& map, CuMap::iterator position)
{
    position->second->onClose();
    map.erase(position);
}
