/*
 * Writes the units for one LAN connection, one per signal. Each is laid out as a frame, sent in
 * full and returned with the outcome in its kind, so whoever gave the unit learns of success and
 * failure the same way.
 */
#include "LanOut.h"

#include <memory>

#include "LanSendBacklog.h"
#include "LanToTavokTrace.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "SocketLayer.h"
#include "TavokSig.h"
#include "Trace.h"
#include "TraceOS.h"

namespace
{
constexpr uint32_t LOG_SEND_FAILED = 145;
}  // namespace

LanOut::LanOut(int32_t connectionSocket, uint8_t connectionSlot, LanSendBacklog* sendBacklog)
    : socket(connectionSocket), slot(connectionSlot), backlog(sendBacklog)
{
}

void LanOut::sigHandler(SigBase* signal)
{
    // Frees a signal of another type on the early return; a unit is released from it at the end.
    SignalHandle<> owned(signal);
    auto* unit = signalCast<TavokSig>(signal);
    if (unit == nullptr)
        return;
    // Counted off before the write, which may block, so that success and failure both lower the
    // backlog exactly once.
    if (backlog != nullptr)
        backlog->taken();
    // The frame length comes from beginTransmit, so it must run before the buffer is made and
    // filled.
    const uint16_t frameLength = unit->beginTransmit();
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[frameLength]);
    unit->copyFromSignal(buffer.get(), frameLength);
    int32_t error = 0;
    if (sendAll(buffer.get(), frameLength, error))
    {
        unit->setKind(TavokSig::KIND_DONE);
    }
    else
    {
        TRACE_STREAM(lanToTavokScope, 1, "LanOut_" << unsigned{slot} << " sock: " << socket << " err: " << error);
        TraceOS::LogError(LOG_SEND_FAILED, static_cast<uint32_t>(error), static_cast<uint32_t>(socket));
        if (error == SOCKET_ERROR_TIMED_OUT)
        {
            // The receiver's read ends, and it reports the connection closed; the units still queued
            // here fail at once.
            TRACE_STREAM(lanToTavokScope, 1, "WARNING: LanOut_" << unsigned{slot}
                                                               << ": the controller takes nothing, connection closed");
            socketShutdown(socket);
        }
        unit->setKind(TavokSig::KIND_TRANSMIT_ERROR);
        unit->setErr(error);
    }
    const int32_t replyTo = unit->getAddressee();
    OSUtil::Send(owned.release(), replyTo);
}

bool LanOut::sendAll(const uint8_t* bytes, int32_t length, int32_t& error) const
{
    int32_t sent = 0;
    while (sent < length)
    {
        const int32_t count = socketSend(socket, bytes + sent, length - sent, &error);
        // A count of 0 is a failure too, or the loop could turn without progress. When 60 of 100
        // bytes are taken, the next call offers the 40 from offset 60.
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}
