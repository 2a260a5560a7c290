#include "PipeClient.h"

#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "PipePath.h"
#include "Thread.h"

namespace
{
constexpr size_t PIPE_THREAD_STACK = 8192;
} // namespace

PipeClient::PipeClient(const std::string& pipeName, uint32_t bufferSize)
    : path(PipePath(pipeName)), stopFlag(false), buffer(bufferSize), block(OSUtil::GetCurrentBlock()), connected(false)
{
}

PipeClient::~PipeClient()
{
    Close();
}

void PipeClient::OnConnected() {}

void PipeClient::OnDisconnected() {}

bool PipeClient::Start()
{
    Close();
    stopEvent.Reset();
    stopFlag.store(false);
    thread = std::make_unique<Thread>(&PipeClient::ThreadMain, this, PIPE_THREAD_STACK);
    if (!thread->IsValid())
    {
        thread.reset();
        return false;
    }
    thread->Resume();
    return true;
}

void PipeClient::Close()
{
    if (thread)
    {
        stopFlag.store(true);
        stopEvent.Set();
        thread->Wait(Thread::WAIT_INFINITE);
        thread.reset();
    }
    std::lock_guard<std::mutex> guard(socketLock);
    socket = SeqPacketSocket();
    connected.store(false, std::memory_order_release);
}

int PipeClient::Write(const void* data, uint32_t size)
{
    std::lock_guard<std::mutex> guard(socketLock);
    if (!socket.IsValid())
        return 0;
    return socket.Send(data, size);
}

void PipeClient::ThreadMain(void* self)
{
    static_cast<PipeClient*>(self)->Run();
}

bool PipeClient::ConnectLoop()
{
    while (!stopFlag.load())
    {
        SeqPacketSocket connection = SeqPacketSocket::Connect(path);
        if (connection.IsValid())
        {
            std::lock_guard<std::mutex> guard(socketLock);
            socket = std::move(connection);
            return true;
        }
        stopEvent.Wait(RECONNECT_MS);
    }
    return false;
}

void PipeClient::Run()
{
    RegisterExternalProcess("PipeClientThread", THREAD_PID, block);
    while (ConnectLoop())
    {
        connected.store(true, std::memory_order_release);
        OnConnected();
        const uint32_t size = static_cast<uint32_t>(buffer.size());
        // After each message the thread watches for the next one before it sleeps.
        int count = socket.Receive(buffer.data(), size, stopEvent);
        for (; count >= 0; count = socket.Receive(buffer.data(), size, stopEvent, TRAFFIC_WATCH_US))
            OnData(buffer.data(), count);
        if (count == SeqPacketSocket::STOPPED)
            break;
        // A broken pipe: drop the connection and connect again.
        {
            std::lock_guard<std::mutex> guard(socketLock);
            socket = SeqPacketSocket();
        }
        connected.store(false, std::memory_order_release);
        OnDisconnected();
    }
    UnregisterExternalProcess(THREAD_PID);
}
