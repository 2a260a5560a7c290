#include "BLDCMotorRegisters.h"

#include "BLDCMotorDrive.h"
#include "FPGADriver.h"

namespace
{
using D = BLDCMotorDrive;
}  // namespace

BLDCMotorRegisters::BLDCMotorRegisters(FPGADriver* fpga, uint32_t base) : fpga(fpga), base(base) {}

void BLDCMotorRegisters::setControllerFilterRegisters(uint32_t a, uint32_t b)
{
    if (a != 0)
        write(D::OFFSET_POS_P_GAIN, a);
    if (b != 0)
        write(D::OFFSET_POS_D_GAIN, b);
}

void BLDCMotorRegisters::setControllerModeRegisters(uint32_t a, uint32_t b, uint32_t c)
{
    write(D::OFFSET_SPD_P_GAIN, a);
    write(D::OFFSET_SPD_I_GAIN, b);
    write(D::OFFSET_SF, c);
}

void BLDCMotorRegisters::setSpeedGains(uint32_t p, uint32_t i, uint32_t filter)
{
    if (p != 0)
        write(D::OFFSET_SPD_P_GAIN, p);
    if (i != 0)
        write(D::OFFSET_SPD_I_GAIN, i);
    if (filter != 0)
        write(D::OFFSET_SF, filter);
}

void BLDCMotorRegisters::write(uint32_t offset, uint32_t value) { fpga->SetRegister32(base + offset, value); }

uint32_t BLDCMotorRegisters::read(uint32_t offset) const { return fpga->GetRegister32(base + offset); }
