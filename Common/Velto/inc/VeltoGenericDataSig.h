#pragma once

#include <cstdint>
#include <memory>

#include "VeltoClientDataSig.h"

// Client data with an owned byte buffer, for clients that use the bus as it is.
//
// Threads: owned by one process at a time, as its base.
class VeltoGenericDataSig : public VeltoClientDataSig
{
    TYPED_OBJECT(VeltoGenericDataSig)

public:
    VeltoGenericDataSig();
    ~VeltoGenericDataSig() override;

    // Copies length bytes into the buffer, made on first use.
    void CopyInboundData(const uint8_t* bytes) override;
    // Copies length bytes out of the buffer; without one reports "CopyOutboundData: no buffer" and
    // copies nothing.
    void CopyOutboundData(uint8_t* bytes) override;

    // Takes ownership of bytes (allocated with new[]) and sets the length.
    void SetData(uint8_t* bytes, uint16_t count);
    // Hands out the buffer (new[]) and the length; the signal forgets the buffer.
    void TakeData(uint8_t*& bytes, uint16_t& count);
    uint16_t GetNode16() const { return static_cast<uint16_t>(node); }

private:
    std::unique_ptr<uint8_t[]> buffer;
};
