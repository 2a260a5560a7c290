#include "TraceCu.h"

#include "TavokSig.h"
#include "TraceCuProcess.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>

namespace
{
TraceScope createScope("TraceCuCreate");
TraceScope openScope("TraceCuOpen");
TraceScope receiveScope("TraceCuTavokSigReceive");
TraceScope sendIndicationScope("TraceCuSendIndic");

const char* const TRACES_LOST = "------------ no more buffers. TRACES LOST ...\n\n";

TavokSig* unitOf(uint32_t socketId, const char* text, size_t length)
{
    auto* data = new uint8_t[length];
    std::memcpy(data, text, length);
    auto* unit = new TavokSig();
    unit->setKind(TavokSig::KIND_DATA);
    unit->setSid(socketId);
    unit->setData(data, static_cast<uint16_t>(length), true);
    return unit;
}
}  // namespace

TraceCu::TraceCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
                 int32_t credit, TraceCuProcess* process)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), process(process), credit(credit), creditTotal(credit)
{
    TRACE_FLOW(createScope);
}

TraceCu::~TraceCu() = default;

void TraceCu::sendToTavok(SignalHandle<TavokSig> unit)
{
    --credit;
    unit.release()->Send(getTavokPid());
}

void TraceCu::sendText(const std::string& text)
{
    TRACE_FLOW(sendIndicationScope);
    const size_t pieceSize = std::max<size_t>(getOutBufferSize(), 1);
    for (size_t offset = 0; offset < text.size(); offset += pieceSize)
    {
        SignalHandle<TavokSig> unit(unitOf(getSocketId(), text.data() + offset, std::min(pieceSize, text.size() - offset)));
        if (credit > 0)
            sendToTavok(std::move(unit));
        else if (pendingUnits.size() > MAX_PENDING)
        {
            if (!tracesLost)
            {
                pendingUnits.emplace_back(unitOf(getSocketId(), TRACES_LOST, std::strlen(TRACES_LOST)));
                tracesLost = true;
                return;
            }
        }
        else
            pendingUnits.push_back(std::move(unit));
    }
}

void TraceCu::handle(TavokSig* signal)
{
    TRACE_FLOW(receiveScope);
    SignalHandle<TavokSig> unit(signal);
    switch (unit->getKind())
    {
    case TavokSig::KIND_DATA:
        process->handleCommand(unit->dataAsString());
        unit->setKind(TavokSig::KIND_DONE);
        unit.release()->ReturnToSender();
        return;
    case TavokSig::KIND_DONE:
        ++credit;
        if (!pendingUnits.empty())
        {
            SignalHandle<TavokSig> next = std::move(pendingUnits.front());
            pendingUnits.pop_front();
            sendToTavok(std::move(next));
        }
        if (tracesLost && credit == creditTotal)
            tracesLost = false;
        return;
    default:
        return;
    }
}

void TraceCu::onOpen()
{
    TRACE_STREAM(openScope, 1, "TraceCu call sock=" << getSocketId() << " Tavok-OPEN");
    process->takeTraceOutput();
    sendText("\nTraceCU opened\n");
}

void TraceCu::onClose()
{
    process->giveBackTraceOutput();
    pendingUnits.clear();
}
