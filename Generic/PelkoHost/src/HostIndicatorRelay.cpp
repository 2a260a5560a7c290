#include "HostIndicatorRelay.h"

#include "HostPostIndicator.h"

#include <mutex>

namespace
{
struct Relay
{
    std::mutex lock;
    HostIndicatorRelay::Queue queue;
};

Relay& relay()
{
    static Relay instance;
    return instance;
}

void relayPost(HostIndicator indicator, int32_t value)
{
    Relay& target = relay();
    std::lock_guard<std::mutex> guard(target.lock);
    if (target.queue)
        target.queue(indicator, value);
}
}  // namespace

void HostIndicatorRelay::Install(Queue queue)
{
    {
        std::lock_guard<std::mutex> guard(relay().lock);
        relay().queue = std::move(queue);
    }
    SetHostIndicatorReceiver(&relayPost);
}

void HostIndicatorRelay::Remove()
{
    SetHostIndicatorReceiver(nullptr);
    std::lock_guard<std::mutex> guard(relay().lock);
    relay().queue = nullptr;
}
