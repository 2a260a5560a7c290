#include "BiosRegisterDriver.h"

BiosRegisterDriver::BiosRegisterDriver(const char* name, uint32_t parameter) : BiosDriver(name, parameter) {}

BiosRegisterDriver::~BiosRegisterDriver() = default;

int32_t BiosRegisterDriver::OrRegister(uint32_t, uint32_t, uint32_t)
{
    return 1;
}

int32_t BiosRegisterDriver::AndRegister(uint32_t, uint32_t, uint32_t)
{
    return 1;
}
