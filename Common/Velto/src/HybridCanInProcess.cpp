#include "HybridCanInProcess.h"

#include "CanTraceProcess.h"
#include "HybridCanCloseSig.h"
#include "HybridCanDummySig.h"
#include "HybridCanSig.h"
#include "HybridCanTrace.h"
#include "OSUtilSignal.h"
#include "SocketLayer.h"
#include "Trace.h"
#include "TraceOS.h"
#include "TraceScope.h"
#include "VeltoIf.h"
#include "VeltoPipeCtrl.h"

namespace
{
constexpr uint32_t ERROR_LOG_RECEIVE = 144;
} // namespace

HybridCanInProcess::HybridCanInProcess(int32_t clientSocket, uint8_t index, VeltoIf* bus, int32_t connection)
    : socket(clientSocket), slot(index), owner(bus), connectionPid(connection)
{
}

void HybridCanInProcess::sigHandler(SigBase* signal)
{
    const bool start = signalCast<HybridCanDummySig>(signal) != nullptr;
    signal->free();
    if (start)
        ReceiveUntilClosed();
}

void HybridCanInProcess::ReceiveUntilClosed()
{
    uint8_t wire[VeltoPipeCtrl::PIPE_MESSAGE_SIZE];
    int32_t filled = 0;
    int32_t error = 0;
    for (;;)
    {
        // A message may come in pieces: only a whole one is handled; the piece of a message that the
        // client leaves unfinished when it goes is dropped.
        const int32_t received = socketReceive(socket, wire + filled, static_cast<int32_t>(sizeof wire) - filled, &error);
        if (received < 1)
            break;
        filled += received;
        if (filled < static_cast<int32_t>(sizeof wire))
            continue;
        OnMessageReceived(wire);
        filled = 0;
    }
    if (error == 0 && filled > 0)
        TRACE_STREAM(HybridCanScope(), 1, "HybridCanIn_" << unsigned{slot} << ": incomplete message of " << filled
                                                         << " bytes dropped");
    TRACE_STREAM(HybridCanScope(), 1, "HybridCanIn_" << unsigned{slot} << ": error: " << error);
    if (error != 0)
        TraceOS::LogError(ERROR_LOG_RECEIVE, static_cast<uint32_t>(socket), static_cast<uint32_t>(error));
    OSUtil::Send(new HybridCanCloseSig(socket, slot, error), connectionPid);
}

void HybridCanInProcess::OnMessageReceived(const uint8_t* wire)
{
    TRACE_FLOW(HybridCanScope());
    const VeltoMessage message = VeltoPipeCtrl::Decode(wire);
    TRACE_PRINTF(HybridCanScope(), 1,
                 "HybridCanIn_%u OnMessageReceived Velto: %04x, %02x, %02x, %02x, %02x, %02x, %02x, %02x, %02x",
                 unsigned{slot}, message.descriptor, message.data[0], message.data[1], message.data[2],
                 message.data[3], message.data[4], message.data[5], message.data[6], message.data[7]);
    // The transmit process sends it on the bus controller only.
    OSUtil::Send(new HybridCanSig(message), owner->GetTransmitPid());
    if (CanTraceProcess* trace = CanTraceProcess::Active())
        trace->MediumMessage(message, "LAN", true);
    if (owner->IsForLocalNode(message.descriptor, message.data[0]) && !owner->StoreLanReceived(message))
        TRACE_STREAM(HybridCanScope(), 1, "HybridCanIn_" << unsigned{slot} << ": receive queue full, message dropped");
}
