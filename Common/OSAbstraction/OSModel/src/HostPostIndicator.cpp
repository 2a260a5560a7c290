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

void HostPostIndicator(int indicator, int32_t value)
{
    if (HostIndicatorReceiver receiver = indicatorReceiver.load())
        receiver(indicator, value);
}

void HostLed1On() { HostPostIndicator(1, 1); }
void HostLed1Off() { HostPostIndicator(1, 0); }
void HostLed2On() { HostPostIndicator(2, 1); }
void HostLed2Off() { HostPostIndicator(2, 0); }
void HostLed3On() { HostPostIndicator(3, 1); }
void HostLed3Off() { HostPostIndicator(3, 0); }
void HostLed4On() { HostPostIndicator(4, 1); }
void HostLed4Off() { HostPostIndicator(4, 0); }
void HostLed5On() { HostPostIndicator(5, 1); }
void HostLed5Off() { HostPostIndicator(5, 0); }
void HostLed6On() { HostPostIndicator(6, 1); }
void HostLed6Off() { HostPostIndicator(6, 0); }
void HostLed8On() { HostPostIndicator(8, 1); }
void HostLed8Off() { HostPostIndicator(8, 0); }

void HostSetStatusPicture(bool a, bool b)
{
    HostPostIndicator(7, a ? (b ? 2 : 1) : (b ? 3 : 0));
}
