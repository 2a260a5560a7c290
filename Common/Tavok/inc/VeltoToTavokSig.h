#pragma once

#include <cstdint>

#include "VeltoClientDataSig.h"

class TavokSig;

// One protocol unit as one bus transfer: outbound the unit that a transport hands to the bus, inbound
// the unit that the bus fills from a received transfer. The data of the transfer is the unit's frame
// image (frame length, socket number, data).
//
// Threads: owned by one process at a time: the transport, then the bus, then the transport again.
class VeltoToTavokSig : public VeltoClientDataSig
{
    TYPED_OBJECT(VeltoToTavokSig)

public:
    enum Direction : uint8_t
    {
        OUTBOUND = 0,
        INBOUND = 1,
    };

    VeltoToTavokSig();
    // The unit (owned from now on) and the direction.
    VeltoToTavokSig(TavokSig* unit, Direction direction);
    ~VeltoToTavokSig() override;
    VeltoToTavokSig(const VeltoToTavokSig&) = delete;
    VeltoToTavokSig& operator=(const VeltoToTavokSig&) = delete;

    // Fills the carried unit with the transfer's length bytes. The transfer's length is the frame's:
    // a transfer shorter than a head and one data byte, or one whose head names another length, leaves
    // the unit unfilled.
    void CopyInboundData(const uint8_t* bytes) override;
    // Writes the unit's frame image, the transfer's length bytes, into the bus's buffer.
    void CopyOutboundData(uint8_t* bytes) override;

    // Hands the carried unit out; the signal then carries none.
    TavokSig* takeTavokSig();
    Direction getDirection() const { return direction; }
    // Whether an inbound transfer filled the unit.
    bool isFilled() const { return filled; }

private:
    TavokSig* unit = nullptr;
    Direction direction = INBOUND;
    bool filled = false;
};
