/*
 * Runs the receiving half of a connection: the start signal enters a loop that lasts until the
 * client is gone, and each block received goes out in a signal that takes over its buffer. A last
 * signal reports the end to the server.
 */
#include "TelnetInputProcess.h"

#include <memory>

#include "SocketLayer.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "TelnetBacklog.h"
#include "TelnetCloseSig.h"
#include "TelnetDummySig.h"
#include "TelnetShellSig.h"

namespace
{
constexpr int32_t RECEIVE_BLOCK_SIZE = 4096;
constexpr uint32_t BACKLOG_WAIT_MS = 10;
}  // namespace

TelnetInputProcess::TelnetInputProcess(int32_t clientSocket, uint8_t index, int32_t server, int32_t receiver,
                                       TelnetBacklog& queued)
    : socket(clientSocket), connection(index), inputReceiver(receiver), serverPid(server), backlog(queued)
{
}

void TelnetInputProcess::sigHandler(SigBase* signal)
{
    bool start = signalCast<TelnetDummySig>(signal) != nullptr;
    // Freed before the loop, which can last as long as the connection and which a kill unwinds.
    signal->free();
    if (start)
        receiveUntilClosed();
}

void TelnetInputProcess::receiveUntilClosed()
{
    int32_t error = 0;
    for (;;)
    {
        while (backlog.Full())
            OSUtil::Delay(BACKLOG_WAIT_MS);
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[RECEIVE_BLOCK_SIZE]);
        int32_t received = socketReceive(socket, buffer.get(), RECEIVE_BLOCK_SIZE, &error);
        if (received < 1)
            break;
        auto* block = new TelnetShellSig();
        block->attachBuffer(buffer.release(), received);
        block->setConnection(connection);
        // Counted before the send: the output process could otherwise take the block off first,
        // and the count would fall below zero.
        backlog.Add(received);
        OSUtil::Send(block, inputReceiver);
    }
    // The socket stays open: the output process may still use it, and the server closes it once both
    // connection processes have ended.
    OSUtil::Send(new TelnetCloseSig(socket, connection, error), serverPid);
}
