#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"
#include "VeltoMessage.h"

// One message (or one status record of the CAN controller) for the bus-trace process to show, with
// the time of its creation, its direction and the medium it passed.
//
// Threads: made on a controller's thread, then owned by the bus-trace process.
class CanTraceSig : public SigBase
{
    TYPED_OBJECT(CanTraceSig)

public:
    // Status bits: the receive error counter above 96, above 127; the transmit error counter above 96,
    // above 127.
    static constexpr uint32_t RX_ABOVE_96 = 0x1;
    static constexpr uint32_t RX_ABOVE_127 = 0x2;
    static constexpr uint32_t TX_ABOVE_96 = 0x4;
    static constexpr uint32_t TX_ABOVE_127 = 0x8;

    CanTraceSig();
    // A message that was received (or sent) on medium.
    CanTraceSig(const VeltoMessage& message, bool received, const std::string& medium);
    // A status record of the CAN controller.
    explicit CanTraceSig(uint32_t statusBits);
    ~CanTraceSig() override;

    // "%d.%03d.%03d " time, medium, then the error ranges of a status record or "Rx "/"Tx " and the
    // message line.
    std::string Line() const;

private:
    uint32_t ms;
    uint32_t us;
    bool received;
    bool isStatus;
    std::string medium;
    VeltoMessage message;
    uint32_t statusBits;
};
