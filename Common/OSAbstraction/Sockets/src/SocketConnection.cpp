/*
 * Ties the life of an accepted socket to the two processes that use it. Open fills the object and
 * Start sets the processes running; Close, which the destructor and a failed Open also run, takes
 * it all down in a fixed order.
 */
#include "SocketConnection.h"

#include "OSUtil.h"
#include "RunnableObject.h"
#include "SocketLayer.h"

SocketConnection::SocketConnection() : open(false), socket(-1), inputPid(0), outputPid(0) {}

SocketConnection::~SocketConnection()
{
    Close();
}

bool SocketConnection::Open(int32_t clientSocket, RunnableObject* inputProcess, const std::string& inputName,
                            RunnableObject* outputProcess, const std::string& outputName, uint32_t stackSize,
                            int priority)
{
    Close();
    socket = clientSocket;
    input.reset(inputProcess);
    output.reset(outputProcess);
    // Set before the processes are created, because Close does nothing while it is false and could
    // not clean up after a failed creation.
    open = true;
    inputPid = OSUtil::CreateProcess(input.get(), inputName.c_str(), stackSize, priority, 0, 0);
    outputPid = OSUtil::CreateProcess(output.get(), outputName.c_str(), stackSize, priority, 0, 0);
    if (inputPid > 0 && outputPid > 0)
        return true;
    // Without both processes there is no connection: the client is disconnected.
    Close();
    return false;
}

void SocketConnection::Start()
{
    OSUtil::StartProcess(inputPid);
    OSUtil::StartProcess(outputPid);
}

void SocketConnection::Close()
{
    if (!open)
        return;
    socketShutdown(socket);
    // Other processes, no time limit: the kills are never false.
    if (inputPid > 0)
        (void)OSUtil::KillProcess(inputPid, OSUtil::WAIT_INFINITE);
    // Deleted only after its process has ended, since the process runs in this object; the output
    // object below follows the same rule.
    input.reset();
    if (outputPid > 0)
        (void)OSUtil::KillProcess(outputPid, OSUtil::WAIT_INFINITE);
    output.reset();
    socketClose(socket);
    open = false;
    socket = -1;
    inputPid = 0;
    outputPid = 0;
}
