#pragma once

#include "BiosDriver.h"

// A bios driver that also reaches registers of the board by address: OR bits into a register and AND
// a mask into it, 2 or 4 bytes wide. On the PC both answer 1 without effect. Its operations run on the
// calling thread and take no lock: the driver's user makes the calls one at a time.
class BiosRegisterDriver : public BiosDriver
{
public:
    BiosRegisterDriver(const char* name, uint32_t parameter);
    ~BiosRegisterDriver() override;

    virtual int32_t OrRegister(uint32_t address, uint32_t bits, uint32_t width);
    virtual int32_t AndRegister(uint32_t address, uint32_t mask, uint32_t width);
};
