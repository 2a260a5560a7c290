#include "HybridCanOutProcess.h"

#include "HybridCanTrace.h"
#include "SignalHandle.h"
#include "SocketLayer.h"
#include "Trace.h"
#include "TraceOS.h"
#include "TraceScope.h"
#include "VeltoPipeCtrl.h"
#include "VeltoSig.h"

namespace
{
constexpr uint32_t ERROR_LOG_SEND = 145;
} // namespace

HybridCanOutProcess::HybridCanOutProcess(int32_t clientSocket, uint8_t index)
    : socket(clientSocket), slot(index), failed(false)
{
}

void HybridCanOutProcess::sigHandler(SigBase* received)
{
    SignalHandle<> signal(received);
    auto* bus = signalCast<VeltoSig>(signal.get());
    if (bus == nullptr || failed)
        return;
    uint8_t wire[VeltoPipeCtrl::PIPE_MESSAGE_SIZE];
    VeltoPipeCtrl::Encode(bus->Message(), wire);
    signal.reset();
    // The socket layer sends the whole message unless the connection fails; the client must never get
    // part of one, so a short or failed send ends the connection.
    int32_t error = 0;
    const int32_t sent = socketSend(socket, wire, sizeof wire, &error);
    if (sent == static_cast<int32_t>(sizeof wire))
        return;
    failed = true;
    TRACE_STREAM(HybridCanScope(), 1, "HybridCanOut_" << unsigned{slot} << ": error: " << error);
    TraceOS::LogError(ERROR_LOG_SEND, static_cast<uint32_t>(socket), static_cast<uint32_t>(error));
    // The receive process wakes and reports the end of the connection.
    socketShutdown(socket);
}
