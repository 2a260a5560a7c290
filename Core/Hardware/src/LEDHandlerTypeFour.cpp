#include "LEDHandlerTypeFour.h"

#include "FPGADriver.h"
#include "HostPostIndicator.h"
#include "InitSignal.h"
#include "LEDColorTable.h"
#include "Mutex.h"
#include "Trace.h"

#include <algorithm>
#include <map>

namespace
{
constexpr uint32_t LAMP_BITS_MASK = 0x0003;
constexpr uint16_t LAMP_BITS[LEDColorTable::STATE_COUNT] = {0x0000, 0x0001, 0x0003, 0x0002};
constexpr uint16_t RGB_RED = 0x100;
constexpr uint16_t RGB_BLUE = 0x200;

// The state each type-4 handler wishes.
struct Wishes
{
    Mutex lock;
    std::map<const LEDHandlerTypeFour*, int32_t> byHandler GUARDED_BY(lock);
};

Wishes& wishes()
{
    static Wishes all;
    return all;
}

int32_t largestWish()
{
    Wishes& all = wishes();
    MutexLock guard(all.lock);
    int32_t largest = 0;
    for (const auto& [handler, state] : all.byHandler)
        largest = std::max(largest, state);
    return largest;
}
}  // namespace

LEDHandlerTypeFour::LEDHandlerTypeFour()
{
    Wishes& all = wishes();
    MutexLock guard(all.lock);
    all.byHandler[this] = 0;
}

LEDHandlerTypeFour::~LEDHandlerTypeFour()
{
    Wishes& all = wishes();
    MutexLock guard(all.lock);
    all.byHandler.erase(this);
}

void LEDHandlerTypeFour::setState(int32_t state)
{
    {
        Wishes& all = wishes();
        MutexLock guard(all.lock);
        all.byHandler[this] = state;
    }
    showCurrent();
}

void LEDHandlerTypeFour::showCurrent()
{
    if (sequenceRunning())
        return;
    // The handler of another core may change its wish and show the new largest one while this one shows
    // what it found before: each shows again until what it showed is still the largest wish, so the last
    // show is never one that was overtaken. The lock is not held while the LED is written.
    int32_t state = largestWish();
    for (;;)
    {
        show(state);
        const int32_t now = largestWish();
        if (now == state)
            return;
        state = now;
    }
}

void LEDHandlerTypeFour::show(int32_t state)
{
    TRACE_STREAM(traceScope(), 1, "LED color is " << state);
    state = std::clamp(state, 0, LEDColorTable::STATE_COUNT - 1);
    FPGADriver* fpga = FPGADriver::instance();
    if (state == 2)
        HostLed4On();
    else if (state != 3)
        HostLed4Off();
    // The lamp bits change in one step: the lamp never shows the cleared state between two colours.
    (void)fpga->ModifyRegister32(LAMP_REGISTER, LAMP_BITS_MASK, LAMP_BITS[state]);
    const LEDColorTable::Color color = LEDColorTable::get(state);
    if (fpga->GetRegister16(RGB_REGISTER) == RGB_CHANNELS_ID)
    {
        (void)fpga->SetRegister(RGB_REGISTER, static_cast<uint16_t>(RGB_RED + color.red));
        (void)fpga->SetRegister(RGB_REGISTER, color.green);
        (void)fpga->SetRegister(RGB_REGISTER, static_cast<uint16_t>(RGB_BLUE + color.blue));
    }
    else
        (void)fpga->SetRegister(RGB_REGISTER, static_cast<uint16_t>(color.red * 256 + color.green));
}

void LEDHandlerTypeFour::initPhase(InitSignal& signal)
{
    if (signal.getPhase() == 1)
        startStartup();
}
