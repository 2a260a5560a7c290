/*
 * Passes indicator changes from the program to one receiver function that a host may install. The
 * LED and picture functions only choose an indicator and a value; all of them go through
 * HostPostIndicator, which drops the report while no receiver is set.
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

void HostPostIndicator(HostIndicator indicator, int32_t value)
{
    // Loaded once into a local, so that a reset to null on another thread cannot fall between the
    // test and the call.
    if (HostIndicatorReceiver receiver = indicatorReceiver.load())
        receiver(indicator, value);
}

void HostLed1On() { HostPostIndicator(HostIndicator::LED1, 1); }
void HostLed1Off() { HostPostIndicator(HostIndicator::LED1, 0); }
void HostLed2On() { HostPostIndicator(HostIndicator::LED2, 1); }
void HostLed2Off() { HostPostIndicator(HostIndicator::LED2, 0); }
void HostLed3On() { HostPostIndicator(HostIndicator::LED3, 1); }
void HostLed3Off() { HostPostIndicator(HostIndicator::LED3, 0); }
void HostLed4On() { HostPostIndicator(HostIndicator::LED4, 1); }
void HostLed4Off() { HostPostIndicator(HostIndicator::LED4, 0); }
void HostLed5On() { HostPostIndicator(HostIndicator::LED5, 1); }
void HostLed5Off() { HostPostIndicator(HostIndicator::LED5, 0); }
void HostLed6On() { HostPostIndicator(HostIndicator::STARTED, 1); }
void HostLed6Off() { HostPostIndicator(HostIndicator::STARTED, 0); }
void HostLed8On() { HostPostIndicator(HostIndicator::LAN_CONNECTION, 1); }
void HostLed8Off() { HostPostIndicator(HostIndicator::LAN_CONNECTION, 0); }

void HostSetStatusPicture(bool a, bool b)
{
    // Not a bit mask: a alone gives 1, both give 2, b alone gives 3, neither gives 0.
    HostPostIndicator(HostIndicator::STATUS_PICTURE, a ? (b ? 2 : 1) : (b ? 3 : 0));
}
