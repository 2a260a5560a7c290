#include "TelnetOutputProcess.h"

#include <memory>

#include "SocketLayer.h"
#include "TelnetBacklog.h"
#include "TelnetShellSig.h"

TelnetOutputProcess::TelnetOutputProcess(int32_t clientSocket, TelnetBacklog& queued)
    : socket(clientSocket), backlog(queued)
{
}

void TelnetOutputProcess::sigHandler(SigBase* signal)
{
    auto* block = signalCast<TelnetShellSig>(signal);
    if (block == nullptr)
    {
        signal->free();
        return;
    }
    uint8_t* data = nullptr;
    int32_t length = 0;
    block->detachBuffer(data, length);
    std::unique_ptr<uint8_t[]> owned(data);
    // Freed before the send, which a kill of this process may end.
    block->free();
    // A short or failed send is not repeated: those bytes are lost.
    int32_t error = 0;
    if (owned != nullptr)
        socketSend(socket, owned.get(), length, &error);
    backlog.Remove(length);
}
