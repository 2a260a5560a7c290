/*
 * Loops over three steps: wait until armed, wait until the listening socket is readable, then
 * disarm and signal. The mutex guards armed, which the server's thread sets and the watch thread
 * clears.
 */
#include "AcceptWatch.h"

#include "OSUtilSignal.h"
#include "Socket.h"

AcceptWatch::AcceptWatch(int32_t listenOn, int32_t server, SignalMaker maker)
    : listenSocket(listenOn), serverPid(server), makeSignal(maker), thread([this](std::stop_token stop) { watch(stop); })
{
}

AcceptWatch::~AcceptWatch()
{
    thread.request_stop();
    thread.join();
}

void AcceptWatch::Rearm()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        armed = true;
    }
    rearmed.notify_one();
}

void AcceptWatch::watch(std::stop_token stop)
{
    while (!stop.stop_requested())
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!rearmed.wait(lock, stop, [this] { return armed; }))
                return;
        }
        // A failing wait (the socket is gone) leaves the accept to the poll.
        if (Socket::WaitReadable(listenSocket, -1, stop) != 1)
            return;
        {
            // Cleared before the signal goes out: a Rearm that answers it at once would otherwise
            // be overwritten, and the watch would wait for a rearm that has already come.
            std::lock_guard<std::mutex> lock(mutex);
            armed = false;
        }
        OSUtil::Send(makeSignal(), serverPid);
    }
}
