#include "QueuedShellServices.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// The lines waiting for the shell thread; shared with it, so that it may outlive the object.
struct QueuedShellServices::Lines
{
    std::mutex lock;
    std::condition_variable added;
    std::deque<std::string> waiting;
    bool ended = false;
};

QueuedShellServices::QueuedShellServices(HostServices& wrapped)
    : services(wrapped), lines(std::make_shared<Lines>())
{
    std::thread(
        [queue = lines, &wrapped]
        {
            for (;;)
            {
                std::string line;
                {
                    std::unique_lock<std::mutex> guard(queue->lock);
                    queue->added.wait(guard, [&queue] { return queue->ended || !queue->waiting.empty(); });
                    if (queue->ended)
                        return;
                    line = std::move(queue->waiting.front());
                    queue->waiting.pop_front();
                }
                wrapped.ExecuteShellLine(line);
            }
        })
        .detach();
}

QueuedShellServices::~QueuedShellServices()
{
    {
        std::lock_guard<std::mutex> guard(lines->lock);
        lines->ended = true;
    }
    lines->added.notify_one();
}

void QueuedShellServices::ExecuteShellLine(const std::string& line)
{
    {
        std::lock_guard<std::mutex> guard(lines->lock);
        lines->waiting.push_back(line);
    }
    lines->added.notify_one();
}
