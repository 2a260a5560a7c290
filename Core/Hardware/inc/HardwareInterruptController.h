#pragma once

#include "InterruptControllerBase.h"

#include <memory>

class BiosDriver;

// The board's interrupt controller: it programs the bios interrupt driver "INTCTL", which calls the
// handlers itself. init makes and starts the driver and opens units 0 to 5 (a failure panics
// "InterruptController: DriverInit failed" / "InterruptController: OpenUnit failed"); the handler of
// (unit, source) is written at unit × 32 + source as its full address (0 removes it). Before init,
// installHandler and removeHandler panic "InterruptController: not initialized", a source above 31
// "InterruptController: unknown source"; both then answer 0. A request panics "RequestInterrupt not
// allowed for hardware" and answers 0. Its end closes the units again ("InterruptController: CloseUnit
// failed" when one refuses). Nothing on this host creates it: the bios there does nothing.
class HardwareInterruptController final : public InterruptControllerBase
{
public:
    static constexpr uint32_t OPEN_UNITS = 6;

    HardwareInterruptController();
    ~HardwareInterruptController() override;

    void init() override;
    int installHandler(int32_t unit, Handler handler, uint32_t source) override;
    int removeHandler(int32_t unit, uint32_t source) override;
    int requestInterrupt(uint32_t source, int32_t argument) override;
    bool isInitialised() const override { return initialised; }

    // The bios driver, after init.
    BiosDriver* getDriver() const { return driver.get(); }

private:
    // Writes the handler's address for (unit, source); 0 after the panic of a refused call.
    int writeHandler(int32_t unit, Handler handler, uint32_t source);

    bool initialised = false;
    std::unique_ptr<BiosDriver> driver;
};
