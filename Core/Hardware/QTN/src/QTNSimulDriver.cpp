/*
 * Simulates the lines in one word, image, where a cleared bit is a low line. A write to a pulse
 * register clears its bit and signals the wait process, which calls endPulse when its timer
 * expires. Static lines change through setBits and clearBits. The mutex guards the image, since
 * the wait process changes it too.
 */
#include "QTNSimulDriver.h"

#include "Assertion.h"
#include "GPInfoSignal.h"
#include "OSUtilSignal.h"
#include "QTNSimulWait.h"

namespace
{
// The line bit of a pulse register, 0 for another address.
uint16_t pulseBit(uint32_t address)
{
    switch (address)
    {
    case QTNDriver::PULSE_START:
        return 0x20;
    case QTNDriver::PULSE_STOP:
        return 0x10;
    case QTNDriver::PULSE_START_REQUEST:
        return 0x04;
    case QTNDriver::PULSE_PREPARE:
        return 0x08;
    default:
        return 0;
    }
}
}  // namespace

QTNSimulDriver::QTNSimulDriver() = default;

QTNSimulDriver::~QTNSimulDriver() = default;

// The length is ignored: a simulated pulse lasts PULSE_MS, whatever was written.
void QTNSimulDriver::write(uint32_t address, uint16_t)
{
    const uint16_t bit = pulseBit(address);
    if (bit == 0)
    {
        PANIC("unexpected read");
        return;
    }
    {
        // The inner scope gives the mutex back before the signal is sent.
        MutexLock<Mutex> lock(mutex);
        image = static_cast<uint16_t>(image & ~bit);
        report(image);
    }
    if (wait != nullptr)
        OSUtil::Send(new GPInfoSignal(bit, -1, ""), wait->GetPid());
}

void QTNSimulDriver::read(uint32_t address, uint16_t& word)
{
    if (address != LINE_INPUT)
    {
        PANIC("unexpected read");
        return;
    }
    MutexLock<Mutex> lock(mutex);
    word = image;
}

bool QTNSimulDriver::servesOutput(uint32_t address)
{
    if (address == LINE_OUTPUT)
        return true;
    PANIC("unexpected read");
    return false;
}

void QTNSimulDriver::setBits(uint32_t address, uint16_t mask)
{
    if (!servesOutput(address))
        return;
    MutexLock<Mutex> lock(mutex);
    // With equal static bits the OR would change nothing, so no report is made.
    if ((mask & STATIC_BITS) != (image & STATIC_BITS))
    {
        image = static_cast<uint16_t>(image | (mask & STATIC_BITS));
        report(image);
    }
}

void QTNSimulDriver::clearBits(uint32_t address, uint16_t mask)
{
    if (!servesOutput(address))
        return;
    MutexLock<Mutex> lock(mutex);
    if ((mask & STATIC_BITS) != (image & STATIC_BITS))
    {
        // The mask names the bits to keep: 0xfffe clears bit 0. Adding ~STATIC_BITS protects the
        // pulse bits, even where the mask has them at 0.
        image = static_cast<uint16_t>(image & (mask | ~STATIC_BITS));
        report(image);
    }
}

void QTNSimulDriver::start()
{
    if (wait == nullptr)
        wait = std::make_unique<QTNSimulWait>(*this);
    wait->Start();
    MutexLock<Mutex> lock(mutex);
    report(image);
}

void QTNSimulDriver::stop()
{
    // The process must end before its object goes, as it still uses its timers and this driver.
    if (wait != nullptr)
        wait->end();
    wait.reset();
}

void QTNSimulDriver::endPulse(uint16_t bit)
{
    MutexLock<Mutex> lock(mutex);
    // A line that is already high is not reported again.
    if ((image & bit) == 0)
    {
        image = static_cast<uint16_t>(image | bit);
        report(image);
    }
}
