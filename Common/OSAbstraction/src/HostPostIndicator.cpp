/*
 * Forwards each indicator change to a single receiver kept in an atomic pointer, and drops it
 * while none is set.
 */
#include "HostPostIndicator.h"

#include <atomic>

namespace
{
std::atomic<HostIndicatorReceiver> indicatorReceiver{nullptr};
}  // namespace

void SetHostIndicatorReceiver(HostIndicatorReceiver receiver)
{
    indicatorReceiver = receiver;
}

void HostPostIndicator(int indicator, bool on)
{
    if (HostIndicatorReceiver receiver = indicatorReceiver.load())
        receiver(indicator, on);
}
