#include "FPGADriver.h"

#include "Assertion.h"

#include <atomic>

namespace
{
std::atomic<FPGADriver*> theInstance{nullptr};
std::atomic<bool> initDone{false};
}

FPGADriver::FPGADriver(const FpgaInfo& info) : BiosRegisterDriver("FPGA", 0), info(info)
{
    if (theInstance.load() != nullptr)
    {
        PANIC("FPGADriver: 2nd instance");
    }
    theInstance.store(this);
    initDone.store(false);
}

FPGADriver::~FPGADriver()
{
    FPGADriver* self = this;
    theInstance.compare_exchange_strong(self, nullptr);
}

int32_t FPGADriver::DriverInit()
{
    initDone.store(true);
    return 1;
}

FPGADriver* FPGADriver::instance()
{
    FPGADriver* driver = theInstance.load();
    if (driver == nullptr)
    {
        PANIC("FPGADriver: no instance");
    }
    else if (!initDone.load())
    {
        PANIC("FPGADriver: fpga init not done yet.");
    }
    return driver;
}

bool FPGADriver::exists()
{
    return theInstance.load() != nullptr && initDone.load();
}
