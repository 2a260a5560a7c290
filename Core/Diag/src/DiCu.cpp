/*
 * Sends a diagnosis listing page by page to one open command unit. A page needs a free output
 * buffer: buffers go out with a page and come back through handle, which sends the next one. The
 * listing itself waits in pending between pages and returns to the diagnosis process after its
 * last page.
 */
#include "DiCu.h"

#include "DiCuControllerSignals.h"
#include "DiCuSignal.h"
#include "DiagPidTable.h"
#include "OSUtilSignal.h"
#include "TavokSig.h"
#include "Trace.h"
#include "TraceScope.h"

#include <memory>

namespace
{
TraceScope cuTrace("DiCuTrace");

// What an output buffer carries until its first page replaces it.
constexpr uint16_t PLACEHOLDER_SIZE = 5;
}  // namespace

DiCu::DiCu(uint32_t socketId, int32_t controllerId, int32_t tavokPid, uint16_t outSize, uint16_t inSize)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), diagPid(DiagPidTable::getDiagPid())
{
}

DiCu::~DiCu() = default;

void DiCu::onOpen()
{
    for (uint8_t index = 0; index < OUT_BUFFER_COUNT; ++index)
    {
        SignalHandle<TavokSig> buffer(new TavokSig());
        buffer->setSid(getSocketId());
        buffer->setCid(getControllerId());
        buffer->setData(new uint8_t[PLACEHOLDER_SIZE](), PLACEHOLDER_SIZE, true);
        freeOutput.push_back(std::move(buffer));
    }
    OSUtil::Send(new DiCuOpenSignal(getControllerId()), diagPid);
}

void DiCu::onClose()
{
    // A listing still waiting is dropped, not returned; the close signal is what tells the
    // diagnosis process.
    freeOutput.clear();
    pending.reset();
    OSUtil::Send(new DiCuCloseSignal(getControllerId()), diagPid);
}

void DiCu::handle(TavokSig* signal)
{
    SignalHandle<TavokSig> buffer(signal);
    TRACE_PRINTF(cuTrace, 4, "DiCu received TavokSig");
    buffer->setSid(getSocketId());
    buffer->setCid(getControllerId());
    buffer->setKind(TavokSig::KIND_DATA);
    freeOutput.push_back(std::move(buffer));
    // release empties pending before send runs, so that send can park the same listing there
    // again.
    if (pending)
        send(pending.release());
}

void DiCu::send(DiCuSignal* signal)
{
    SignalHandle<DiCuSignal> listing(signal);
    if (freeOutput.empty())
    {
        pending = std::move(listing);
        return;
    }
    SignalHandle<TavokSig> buffer = std::move(freeOutput.front());
    freeOutput.pop_front();
    const uint16_t size = getOutBufferSize();
    auto page = std::make_unique<uint8_t[]>(size);
    uint16_t length = 0;
    // True means the buffer's last page: the listing belongs to the diagnosis process from here on
    // and must not be touched. Otherwise it waits for the next returned output buffer, even if
    // another one is free now.
    if (listing->fillPage(reinterpret_cast<char*>(page.get()), size, length))
        OSUtil::Send(listing.release(), diagPid);
    else
        pending = std::move(listing);
    TRACE_PRINTF(cuTrace, 4, "DiCu send diag buffer");
    buffer->setData(page.release(), length, true);
    buffer.release()->Send(getTavokPid());
}
