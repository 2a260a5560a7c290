#include "DiagADCPassive.h"

#include "Assertion.h"
#include "FPGADriver.h"

DiagADCPassive::DiagADCPassive(uint8_t count, uint32_t dataAddress, uint8_t accessSize)
{
    registerUnit(count, dataAddress, accessSize, 0, 0);
}

void DiagADCPassive::registerUnit(uint8_t count, uint32_t dataAddress, uint8_t accessSize, uint32_t, uint8_t)
{
    if (accessSize != 2 && accessSize != 4)
    {
        PANIC("unexpected accessSize");
        return;
    }
    units[channelCount] = Unit{dataAddress, accessSize};
    channelCount = static_cast<uint8_t>(channelCount + count);
}

uint16_t DiagADCPassive::readChannel(uint8_t channel) const
{
    if (channel >= channelCount)
    {
        PANIC("DiagADC: unknown channel");
        return 0;
    }
    const auto unit = std::prev(units.upper_bound(channel));
    return FPGADriver::instance()->GetRegister16(unit->second.dataAddress +
                                                 unit->second.accessSize * static_cast<uint32_t>(channel - unit->first));
}
