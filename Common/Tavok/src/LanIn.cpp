#include "LanIn.h"

#include <memory>
#include <vector>

#include "LanCloseSig.h"
#include "LanDummySig.h"
#include "LanSyncSig.h"
#include "LanToTavokTrace.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SocketLayer.h"
#include "Trace.h"
#include "TraceOS.h"

namespace
{
constexpr int32_t RECEIVE_BLOCK_SIZE = 4096;
constexpr uint32_t LOG_RECEIVE_FAILED = 144;

// The connection request of a controller: a flow-control unit whose data are exactly FF FF.
bool isConnectionRequest(const TavokSig& unit)
{
    return unit.getSocket() == TavokSig::SOCKET_FLOW && unit.getLength() == 2 && unit.getData()[0] == 0xFF &&
           unit.getData()[1] == 0xFF;
}
}  // namespace

LanIn::LanIn(int32_t connectionSocket, uint8_t connectionSlot, int32_t transport, int32_t dispatcher,
             uint32_t timeoutMs, const LanSendBacklog& backlog)
    : socket(connectionSocket),
      slot(connectionSlot),
      transportPid(transport),
      dispatcherPid(dispatcher),
      requestTimeoutMs(timeoutMs),
      cutter(connectionSlot),
      sendBacklog(backlog)
{
}

void LanIn::sigHandler(SigBase* signal)
{
    const bool start = signalCast<LanDummySig>(signal) != nullptr;
    signal->free();
    if (start)
        receiveUntilClosed();
}

int32_t LanIn::receive(uint8_t* buffer, int32_t size, int32_t& error, bool& timedOut)
{
    timedOut = false;
    if (connectionRequested)
        return socketReceive(socket, buffer, size, &error);
    const uint32_t waited = OSUtil::GetMsTicks() - startMs;
    if (waited < requestTimeoutMs)
    {
        const int32_t received = socketReceiveTimed(socket, buffer, size, &error, static_cast<int32_t>(requestTimeoutMs - waited));
        if (received != 0 || error != SOCKET_ERROR_TIMED_OUT)
            return received;
    }
    timedOut = true;
    error = 0;
    return 0;
}

void LanIn::sendMark() const
{
    auto* mark = new LanSyncSig();
    mark->setAddressee(OSUtil::GetCurrentPid());
    OSUtil::Send(mark, dispatcherPid);
}

void LanIn::awaitMark() const
{
    (void)ReceiveSignal<LanSyncSig>(OSUtil::RECEIVE_WAIT_FOREVER);
}

void LanIn::receiveUntilClosed()
{
    startMs = OSUtil::GetMsTicks();
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[RECEIVE_BLOCK_SIZE]);
    int32_t error = 0;
    bool markOut = false;
    for (;;)
    {
        // The answers to what came before wait for a controller that does not read them: nothing more
        // is taken from it until they have gone (or the sender's time-out has ended the connection).
        sendBacklog.waitForRoom();
        bool timedOut = false;
        const int32_t received = receive(buffer.get(), RECEIVE_BLOCK_SIZE, error, timedOut);
        if (timedOut)
        {
            // A connection that never asks for a controller would hold one of the few slots for good.
            TRACE_STREAM(lanToTavokScope, 1, "WARNING: LanIn_" << unsigned{slot} << ": no connection request within "
                                                              << requestTimeoutMs << " ms, connection closed");
            break;
        }
        if (received <= 0)
        {
            TRACE_STREAM(lanToTavokScope, 1, "LanIn_" << unsigned{slot} << " sock: " << socket << " err: " << error);
            if (error != 0)
                TraceOS::LogError(LOG_RECEIVE_FAILED, static_cast<uint32_t>(error), static_cast<uint32_t>(socket));
            break;
        }
        std::vector<SignalHandle<TavokSig>> units;
        const bool valid = cutter.take(buffer.get(), static_cast<uint16_t>(received), units);
        if (!units.empty())
        {
            // The mark of the read before is back at once when the stack keeps up; its return came while
            // this receiver waited on the socket, so it costs no wake-up of its own.
            if (markOut)
                awaitMark();
            for (SignalHandle<TavokSig>& unit : units)
            {
                connectionRequested = connectionRequested || isConnectionRequest(*unit);
                // A unit comes from the controller's transport: the command handler answers one for a
                // socket that does not exist with the event WRONG_SOCKET only when the LAN transport
                // sent it.
                OSUtil::SendAs(unit.release(), dispatcherPid, transportPid);
            }
            sendMark();
            markOut = true;
        }
        if (!valid)
        {
            // The stream cannot be cut into units after a wrong frame length: the connection ends.
            TRACE_STREAM(lanToTavokScope, 1, "WARNING: LanIn_" << unsigned{slot} << ": invalid frame length "
                                                              << cutter.invalidLength() << ", connection closed");
            error = 0;
            break;
        }
    }
    OSUtil::Send(new LanCloseSig(socket, slot, error), transportPid);
}
