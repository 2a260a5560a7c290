#include "TracePointFPGABase.h"

#include "FPGADriver.h"
#include "RawDataSignalService.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(TracePointFPGABase, TracePointBase, SignalType::KIND_OTHER, "TracePointFPGABase")

TracePointFPGABase::TracePointFPGABase(const std::string& name, FPGADriver& fpga, uint32_t address, uint32_t mask,
                                       int32_t shift, const Rational& scale)
    : TracePointBase(name, scale, ""), fpga(fpga), address(address), mask(mask), shift(shift)
{
}

RawDataItem* TracePointFPGABase::makePoint(RawDataSignalService& rawData, uint16_t source)
{
    const uint32_t masked = static_cast<uint32_t>(readRegister(fpga, address)) & mask;
    int32_t value = static_cast<int32_t>(masked);
    if (shift > 0)
        value = static_cast<int32_t>(masked << (shift & 31));
    else if (shift < 0)
        value >>= (-static_cast<int64_t>(shift) > 31 ? 31 : -shift);
    return rawData.makeScaledInt32Point(source, value, getScale());
}

int32_t TracePointFPGA16::readRegister(FPGADriver& driver, uint32_t registerAddress) const
{
    return driver.GetRegister16Signed(registerAddress);
}

int32_t TracePointFPGA32::readRegister(FPGADriver& driver, uint32_t registerAddress) const
{
    return driver.GetRegister32Signed(registerAddress);
}
