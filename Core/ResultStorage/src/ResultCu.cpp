#include "ResultCu.h"

#include "Assertion.h"
#include "CloseResultCuSignal.h"
#include "OSUtilSignal.h"
#include "SendResultDataSignal.h"
#include "TavokSig.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope cuScope("ResultCuTrace");
}  // namespace

ResultCu::ResultCu(uint32_t socketId, int32_t controllerId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
                   int32_t resultProcess)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), resultProcess(resultProcess)
{
}

ResultCu::~ResultCu() = default;

bool ResultCu::AllocBuffers(uint8_t count, uint16_t size)
{
    for (uint8_t index = 0; index < count; ++index)
    {
        SignalHandle<TavokSig> signal(new TavokSig());
        signal->setSid(getSocketId());
        signal->setCid(getControllerId());
        freeSignals.push_back(std::move(signal));
        freeRequests.emplace_back(new SendResultDataSignal(static_cast<int32_t>(getSocketId())));
        freeBuffers.push_back(std::make_unique<uint8_t[]>(size));
    }
    bufferSize = size;
    signalCount = freeSignals.size();
    return true;
}

void ResultCu::AskForRecord(SignalHandle<SendResultDataSignal> request, std::unique_ptr<uint8_t[]> buffer)
{
    request->AttachMessage(buffer.release(), 0, bufferSize, true);
    OSUtil::Send(request.release(), resultProcess);
}

void ResultCu::Open()
{
    while (!freeBuffers.empty())
    {
        if (freeRequests.empty())
        {
            PANIC("ResultCu::Open");
            return;
        }
        SignalHandle<SendResultDataSignal> request = std::move(freeRequests.front());
        freeRequests.pop_front();
        std::unique_ptr<uint8_t[]> buffer = std::move(freeBuffers.front());
        freeBuffers.pop_front();
        AskForRecord(std::move(request), std::move(buffer));
    }
}

void ResultCu::Close()
{
    OSUtil::Send(new CloseResultCuSignal(static_cast<int32_t>(getSocketId())), resultProcess);
}

void ResultCu::ReceiveStorageSig(SendResultDataSignal* request)
{
    TRACE_STREAM(cuScope, 1, "ResultCu " << getSocketId() << " received SendResultDataSignal");
    SendRecord(request, "ResultCu::ReceiveStorageSig");
}

void ResultCu::SendRecord(SendResultDataSignal* request, const char* outOfSignals)
{
    SignalHandle<SendResultDataSignal> held(request);
    if (freeSignals.empty())
    {
        PANIC(outOfSignals);
        ReturnUnsent(held.release());
        return;
    }
    SignalHandle<TavokSig> signal = std::move(freeSignals.front());
    freeSignals.pop_front();
    uint8_t* record = nullptr;
    uint16_t length = 0;
    uint16_t capacity = 0;
    bool owns = false;
    request->TakeMessage(record, length, capacity, owns);
    freeRequests.push_back(std::move(held));
    signal->setKind(TavokSig::KIND_DATA);
    signal->setData(record, length, owns);
    signal->setSid(getSocketId());
    signal->setCid(getControllerId());
    signal.release()->Send(getTavokPid());
}

void ResultCu::ReturnUnsent(SendResultDataSignal* request) const
{
    OSUtil::Send(request, resultProcess);
}

void ResultCu::ReceiveTavokSig(TavokSig* signal)
{
    SignalHandle<TavokSig> held(signal);
    TRACE_STREAM(cuScope, 1, "ResultCu " << getSocketId() << " received TavokSig");
    if (freeRequests.empty())
    {
        PANIC("ResultCu::ReceiveTavokSig");
        return;
    }
    SignalHandle<SendResultDataSignal> request = std::move(freeRequests.front());
    freeRequests.pop_front();
    uint8_t* data = nullptr;
    uint16_t length = 0;
    signal->takeData(data, length);
    std::unique_ptr<uint8_t[]> buffer(data);
    if (buffer == nullptr)
        buffer = std::make_unique<uint8_t[]>(bufferSize);
    freeSignals.push_back(std::move(held));
    AskForRecord(std::move(request), std::move(buffer));
}
