#include "OSUtil.h"
#include "ResultCuProcess.h"

#include "AllocCuSig.h"
#include "CloseCuSig.h"
#include "CloseResultCuSignal.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "OpenResultCuSignal.h"
#include "ResultCu.h"
#include "SendResultDataSignal.h"
#include "SignalHandle.h"
#include "Trace.h"
#include "TraceScope.h"

#include <memory>
#include <vector>

namespace
{
TraceScope processScope("ResultCuProcessTrace");

// The open of a socket that was closed while its allocation waited.
constexpr int32_t CLOSED_WHILE_OPENING = -1;
}  // namespace

ResultCuProcess::ResultCuProcess(const char* processName, const std::string& cuName, uint8_t bufferCount,
                                 uint16_t bufferSize, uint8_t maxCus, uint8_t maxCusPerController)
    : CuProcess(Config{processName, cuName, bufferCount, bufferSize, 0, 0, maxCus, maxCusPerController}),
      sourceName(cuName), bufferCount(bufferCount), bufferSize(bufferSize)
{
}

ResultCuProcess::~ResultCuProcess()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void ResultCuProcess::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<AllocCuSig>(signal))
    {
        // The allocation goes back to its sender from the handling, unless the process ends meanwhile.
        allocation.reset(request);
        handleSystemSignal(signal);
        (void)allocation.release();
        return;
    }
    if (auto* record = signalCast<SendResultDataSignal>(signal))
    {
        auto* unit = dynamic_cast<ResultCu*>(findCu(static_cast<uint32_t>(record->GetCuId())));
        if (unit == nullptr)
        {
            SignalHandle<SendResultDataSignal> held(record);
            return;
        }
        TRACE_STREAM(processScope, 1, "ResultCuProcessTrace: received data from storage for CU: " << record->GetCuId());
        unit->ReceiveStorageSig(record);
        return;
    }
    if (signalCast<OpenResultCuSignal>(signal) != nullptr)
    {
        LateOpenAnswer(signal);
        return;
    }
    handleSystemSignal(signal);
}

void ResultCuProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        resultProcess = signal->getPid("ResultDataSignalProcess", true);
    CuProcess::DefaultInitHandler(signal);
}

ResultCu* ResultCuProcess::CreateCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new ResultCu(socketId, controllerId, getTavokPid(), outSize, inSize, resultProcess);
}

CuBase* ResultCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    if (resultProcess <= 0)
        return nullptr;
    std::unique_ptr<ResultCu> unit(CreateCu(controllerId, socketId, outSize, inSize));
    if (unit == nullptr || !unit->AllocBuffers(bufferCount, bufferSize))
        return nullptr;
    if (OpenAtResultProcess(controllerId, socketId) != 0)
        return nullptr;
    return unit.release();
}

int32_t ResultCuProcess::OpenAtResultProcess(int32_t controllerId, uint32_t socketId)
{
    OSUtil::Send(new OpenResultCuSignal(sourceName, controllerId, static_cast<int32_t>(socketId)), resultProcess);
    // The other units are served while the answer is on its way. Allocations and the phase signals
    // wait: they go back into the queue, from their senders, once the answer is there.
    std::vector<SignalHandle<>> deferred;
    int32_t result = CLOSED_WHILE_OPENING;
    for (;;)
    {
        SignalHandle<> next(OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER));
        if (next == nullptr)
            continue;
        if (auto* answer = signalCast<OpenResultCuSignal>(next.get());
            answer != nullptr && answer->GetCuId() == static_cast<int32_t>(socketId))
        {
            result = answer->GetResult();
            break;
        }
        if (auto* close = signalCast<CloseCuSig>(next.get()); close != nullptr && close->getSid() == socketId)
            break;
        if (signalCast<AllocCuSig>(next.get()) != nullptr || signalCast<InitSignal>(next.get()) != nullptr ||
            signalCast<DeInitSignal>(next.get()) != nullptr)
        {
            deferred.push_back(std::move(next));
            continue;
        }
        sigHandler(next.release());
    }
    for (SignalHandle<>& waiting : deferred)
    {
        const int32_t sender = waiting->getSender();
        OSUtil::SendAs(waiting.release(), GetPid(), sender);
    }
    TRACE_STREAM(processScope, 1, "ResultCuProcessTrace: open of CU " << socketId << " answered " << result);
    return result;
}

void ResultCuProcess::LateOpenAnswer(SigBase* signal)
{
    SignalHandle<OpenResultCuSignal> answer(static_cast<OpenResultCuSignal*>(signal));
    if (answer->GetResult() == 0)
        OSUtil::Send(new CloseResultCuSignal(answer->GetCuId()), resultProcess);
}
