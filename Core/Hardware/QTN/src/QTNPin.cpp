/*
 * Gives the pins their common services: the pids of the bus router and the run timer, the messages
 * to both, the shared pulse length and the trace prefix. The pids are picked up in start phase 1,
 * and a send without a valid pid is dropped.
 */
#include "QTNPin.h"

#include "AnaChannelSignal.h"
#include "InitSignal.h"
#include "MoccaSignals.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"

#include <atomic>

namespace
{
// One value for the pins of every block; atomic, so it can be changed while another thread reads
// it.
std::atomic<uint16_t> globalPulseLength{16};
}  // namespace

QTNPin::QTNPin(const char* name, int32_t pin) : name(name), pin(pin) {}

QTNPin::~QTNPin() = default;

void QTNPin::initPhase(InitSignal& signal)
{
    if (signal.getPhase() != 1)
        return;
    routerPid = signal.getPid("AnaChannelRouter");
    runTimerPid = signal.getPid("RunTimer");
}

void QTNPin::deinitPhase(int32_t) {}

uint16_t QTNPin::pulseLength()
{
    return globalPulseLength;
}

void QTNPin::setPulseLength(uint16_t length)
{
    globalPulseLength = length;
}

void QTNPin::sendCan(int32_t code) const
{
    if (routerPid > 0)
        OSUtil::Send(new QTNCanSignal(code), routerPid);
}

void QTNPin::sendRemoteStart() const
{
    if (runTimerPid > 0)
        OSUtil::Send(new RemoteStartSignal(), runTimerPid);
}

// A text ending in a space gets the pin number appended: " pulls pin " in block 1 on pin 7 gives
// "Block 1 pulls pin 7".
std::string QTNPin::blockText(const char* text) const
{
    std::string line = "Block " + std::to_string(OSUtil::GetCurrentBlock()) + text;
    if (!line.empty() && line.back() == ' ')
        line += std::to_string(pin);
    return line;
}
