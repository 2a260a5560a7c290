/*
 * Passes line accesses to the FPGA registers and turns line interrupts into reports to the owning
 * process. The interrupt entry is a static function, so it finds its object through the pointer
 * that start() sets. Each interrupt reads the line word, watches the start line for a new start
 * and sends the word on.
 */
#include "QTNHardwareDriver.h"

#include "FPGADriver.h"
#include "InterruptController.h"

namespace
{
constexpr int32_t UNIT = 4;
constexpr uint32_t SOURCE = 1;

std::atomic<QTNHardwareDriver*> installed{nullptr};
}  // namespace

QTNHardwareDriver::QTNHardwareDriver() = default;

QTNHardwareDriver::~QTNHardwareDriver()
{
    QTNHardwareDriver* self = this;
    // Clears the pointer only if it still names this driver; one started later stays installed.
    installed.compare_exchange_strong(self, nullptr);
}

void QTNHardwareDriver::write(uint32_t address, uint16_t value)
{
    if (FPGADriver* fpga = getFpga())
        (void)fpga->SetRegisterLow16(address, value);  // a refusal has panicked
}

void QTNHardwareDriver::read(uint32_t address, uint16_t& word)
{
    if (FPGADriver* fpga = getFpga())
        word = fpga->GetRegister16(address);
}

void QTNHardwareDriver::setBits(uint32_t address, uint16_t mask)
{
    if (FPGADriver* fpga = getFpga())
        (void)fpga->OrToRegisterLow16(address, mask);  // a refusal has panicked
}

void QTNHardwareDriver::clearBits(uint32_t address, uint16_t mask)
{
    // The register is ANDed with the mask, so zero bits pull their lines and one bits leave the
    // others alone.
    if (FPGADriver* fpga = getFpga())
        (void)fpga->AndToRegisterLow16(address, mask);  // a refusal has panicked
}

void QTNHardwareDriver::start()
{
    // Set before the handler is installed, because handleInterrupt drops an interrupt that finds
    // no driver.
    installed = this;
    (void)InterruptController::installHandler(UNIT, &handleInterrupt, SOURCE);  // a refusal has panicked
    write(LINE_INTERRUPT, 1);
}

void QTNHardwareDriver::stop()
{
    (void)InterruptController::removeHandler(UNIT, SOURCE);
}

int QTNHardwareDriver::handleInterrupt()
{
    if (QTNHardwareDriver* driver = installed)
        driver->onInterrupt();
    return 0;
}

void QTNHardwareDriver::onInterrupt()
{
    uint16_t word = ALL_LINES;
    read(LINE_INPUT, word);
    write(LINE_INTERRUPT, 0);
    // Lines are active low. An interrupt caused by another line while start stays low must not
    // count as a new start, so startLowSeen remembers the low level until the line is seen high
    // again.
    if ((word & START_LINE) != 0)
        startLowSeen = false;
    else if (!startLowSeen.exchange(true))
        recordStart();
    report(word);
}
