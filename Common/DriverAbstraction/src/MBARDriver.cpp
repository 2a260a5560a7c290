/*
 * Makes one MBARDriver reachable through an atomic pointer, which the constructor claims and the
 * destructor gives back; a second object panics and never replaces the first.
 */
#include "MBARDriver.h"

#include "Assertion.h"

#include <atomic>

namespace
{
std::atomic<MBARDriver*> instance{nullptr};
}  // namespace

MBARDriver::MBARDriver() : BiosRegisterDriver("MGT_MBAR", 0)
{
    MBARDriver* none = nullptr;
    if (!instance.compare_exchange_strong(none, this))
        PANIC("MBARDriver: 2nd instance");
}

MBARDriver::~MBARDriver()
{
    MBARDriver* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

MBARDriver* MBARDriver::Instance()
{
    MBARDriver* current = instance.load();
    if (current == nullptr)
        PANIC("MBARDriver: not yet created");
    return current;
}
