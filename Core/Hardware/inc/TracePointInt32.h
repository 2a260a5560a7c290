#pragma once

#include "TracePointBase.h"

// A trace point that reads a signed 32-bit variable. A checked point reads an address typed in the
// shell: each read goes through the kernel, so an address that is not readable memory reads 0 instead
// of ending the program.
class TracePointInt32 : public TracePointBase
{
    TYPED_OBJECT(TracePointInt32)

public:
    TracePointInt32(const std::string& name, const int32_t* address, const Rational& scale, const std::string& unit,
                    bool checked = false);

    RawDataItem* makePoint(RawDataSignalService& rawData, uint16_t source) override;
    const void* getAddress() const override { return address; }

    // True when the four bytes at address can be read by this process now; value gets them.
    static bool readChecked(const int32_t* address, int32_t& value);

private:
    const int32_t* address;
    bool checked;
};
