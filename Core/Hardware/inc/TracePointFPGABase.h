#pragma once

#include "TracePointBase.h"

class FPGADriver;

// A trace point that reads an FPGA register: the value is masked, then shifted left by a positive shift
// or right (arithmetically) by the magnitude of a negative one. The 16-bit kind reads its register as a
// signed 16-bit number, so that with all mask bits a value of 0x8000 or more is negative.
class TracePointFPGABase : public TracePointBase
{
    TYPED_OBJECT(TracePointFPGABase)

public:
    TracePointFPGABase(const std::string& name, FPGADriver& fpga, uint32_t address, uint32_t mask, int32_t shift,
                       const Rational& scale);

    RawDataItem* makePoint(RawDataSignalService& rawData, uint16_t source) override;

protected:
    virtual int32_t readRegister(FPGADriver& driver, uint32_t registerAddress) const = 0;

private:
    FPGADriver& fpga;
    uint32_t address;
    uint32_t mask;
    int32_t shift;
};

class TracePointFPGA16 : public TracePointFPGABase
{
public:
    using TracePointFPGABase::TracePointFPGABase;

protected:
    int32_t readRegister(FPGADriver& driver, uint32_t registerAddress) const override;
};

class TracePointFPGA32 : public TracePointFPGABase
{
public:
    using TracePointFPGABase::TracePointFPGABase;

protected:
    int32_t readRegister(FPGADriver& driver, uint32_t registerAddress) const override;
};
