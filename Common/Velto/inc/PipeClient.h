#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SeqPacketSocket.h"
#include "WakeEvent.h"

class Thread;

// The client end of a bus pipe with a thread of its own (outside the process model, registered as the
// external process "PipeClientThread" while it runs): it connects to the pipe's server, retrying every
// 500 ms, hands every message it reads to OnData, and after a broken connection reports OnDisconnected
// and connects again. The stop event releases every wait of the thread.
//
// Threads: Start and Close on the owner's thread (Close also from any other thread but the pipe
// thread); Write on one sending thread at a time; the callbacks run on the pipe thread. A derived class
// calls Close in its destructor, before its own members go.
class PipeClient
{
public:
    // Fixed pid of the pipe thread as an external process.
    static constexpr int32_t THREAD_PID = 0x12347ECD;
    static constexpr int RECONNECT_MS = 500;
    // How long the pipe thread looks for the next message without blocking after one: on the bus an
    // answer or the next message of a transfer usually follows within that time.
    static constexpr uint32_t TRAFFIC_WATCH_US = 50;

    PipeClient(const std::string& pipeName, uint32_t bufferSize);
    virtual ~PipeClient();
    PipeClient(const PipeClient&) = delete;
    PipeClient& operator=(const PipeClient&) = delete;

    // Starts the pipe thread; true once it runs.
    bool Start();
    // Stops the pipe thread and waits until it has ended, then closes the pipe.
    void Close();
    // One message: its byte count, 0 when the pipe is not open, -1 on a broken pipe.
    int Write(const void* data, uint32_t size);
    bool IsConnected() const { return connected.load(std::memory_order_acquire); }
    const std::string& GetPath() const { return path; }

protected:
    virtual void OnData(const uint8_t* data, int count) = 0;
    virtual void OnConnected();
    virtual void OnDisconnected();

private:
    static void ThreadMain(void* self);
    void Run();
    // Connects, retrying until it succeeds (true) or the stop event is set (false).
    bool ConnectLoop();

    std::string path;
    std::unique_ptr<Thread> thread;
    std::atomic<bool> stopFlag;
    WakeEvent stopEvent;
    std::mutex socketLock;  // guards the replacement of socket against Write; the pipe thread reads its own
    SeqPacketSocket socket;
    std::vector<uint8_t> buffer;
    int32_t block;
    std::atomic<bool> connected;
};
