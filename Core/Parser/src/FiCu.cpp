#include "FiCu.h"

#include "FiCuProcess.h"
#include "SWWatchdogLink.h"
#include "TavokSig.h"
#include "Trace.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
TraceScope constructorScope("FiCuConstructor");
TraceScope openScope("FiCuOpen");
TraceScope receiveScope("FiCuTavokSigReceive");
TraceScope& indicationScope = FileTransfer::indicationScope();
}  // namespace

FiCu::FiCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
           int32_t outBuffers, FiCuProcess* process)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), process(process), mOutBuffers(outBuffers),
      transfer(socketId)
{
    TRACE_FLOW(constructorScope);
}

FiCu::~FiCu() = default;

SWWatchdogLink& FiCu::watchdog()
{
    static SWWatchdogLink link;
    return link;
}

void FiCu::onOpen()
{
    TRACE_STREAM(openScope, 1, "FiCu call sock=" << getSocketId() << " Tavok-OPEN");
    watchdog().lookUp();
}

void FiCu::onClose()
{
    waitingUnits.clear();
}

void FiCu::handle(TavokSig* signal)
{
    SignalHandle<TavokSig> unit(signal);
    switch (unit->getKind())
    {
    case TavokSig::KIND_DATA:
        if (mOutBuffers != 0)
        {
            TRACE_STREAM(receiveScope, 1, "FiCU: recv INDICATION w/  mOutBuffers -> handle mOutBuffers=" << mOutBuffers);
            handleIndication(std::move(unit));
        }
        else
        {
            TRACE_STREAM(receiveScope, 1, "FiCU: recv INDICATION w/o mOutBuffers -> store mOutBuffers=" << mOutBuffers);
            waitingUnits.push_back(std::move(unit));
        }
        return;
    case TavokSig::KIND_DONE:
        TRACE_STREAM(receiveScope, 1, "FiCu: recv TavokSig CONFIRMATION mOutBuffers=" << mOutBuffers);
        ++mOutBuffers;
        TRACE_STREAM(receiveScope, 1, "FiCu: ---- increment mOutBuffers=" << mOutBuffers);
        // A unit that is not answered gives the buffer back at once: the next waiting one goes on.
        while (mOutBuffers > 0 && !waitingUnits.empty())
        {
            TRACE_STREAM(receiveScope, 1, "FiCU: ---- INDICATION stored    -> handle");
            SignalHandle<TavokSig> next = std::move(waitingUnits.front());
            waitingUnits.pop_front();
            handleIndication(std::move(next));
        }
        return;
    case TavokSig::KIND_TRANSMIT_ERROR:
        TRACE_STREAM(receiveScope, 1, "FiCu: recv TavokSig TRANSMIT_ERROR");
        return;
    default:
        TRACE_STREAM(receiveScope, 1, "FiCu: recv TavokSig -unexpected-");
        return;
    }
}

void FiCu::handleIndication(SignalHandle<TavokSig> unit)
{
    --mOutBuffers;
    TRACE_STREAM(indicationScope, 1, "FiCu: ---- decrement mOutBuffers=" << mOutBuffers);
    uint8_t* taken = nullptr;
    uint16_t length = 0;
    unit->takeData(taken, length);
    const std::unique_ptr<uint8_t[]> data(taken);
    unit->setKind(TavokSig::KIND_DONE);
    TRACE_STREAM(indicationScope, 1, "FiCu: send TavokSig[CONFIRMATI] back");
    unit.release()->ReturnToSender();

    std::vector<uint8_t> answer;
    transfer.handleUnit(data.get(), length, answer);
    if (answer.empty())
        ++mOutBuffers;  // nothing is sent: the buffer is free at once
    else
    {
        auto* bytes = new uint8_t[answer.size()];
        std::memcpy(bytes, answer.data(), answer.size());
        auto* reply = new TavokSig();
        reply->setKind(TavokSig::KIND_DATA);
        reply->setSid(getSocketId());
        reply->setData(bytes, static_cast<uint16_t>(answer.size()), true);
        reply->Send(getTavokPid());
    }

    if (watchdog().isKnown())
    {
        TRACE_STREAM(indicationScope, 1, "FiCu: send GPInfoSignal to SWWatchdog");
        if (watchdog().report(*process))
            TRACE_STREAM(indicationScope, 1, "FiCu: received GPInfoSignal from SWWatchdog");
    }
}
