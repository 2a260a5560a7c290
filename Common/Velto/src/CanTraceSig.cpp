#include "CanTraceSig.h"

#include "OSUtilClock.h"
#include "SignalType.h"
#include "Trace.h"
#include "VeltoMessageText.h"

TYPED_OBJECT_DEFINE(CanTraceSig, SigBase, SignalType::KIND_SIGNAL, "CanTraceSig")

namespace
{
const char* RxRange(uint32_t bits)
{
    if ((bits & CanTraceSig::RX_ABOVE_127) != 0)
        return "127 < Rx-Error-Counter <= 255";
    return (bits & CanTraceSig::RX_ABOVE_96) != 0 ? "96 < Rx-Error-Counter <= 127" : "0 <= Rx-Error-Counter <= 96";
}

const char* TxRange(uint32_t bits)
{
    if ((bits & CanTraceSig::TX_ABOVE_127) != 0)
        return "127 < Tx-Error-Counter <= 255";
    return (bits & CanTraceSig::TX_ABOVE_96) != 0 ? "96 < Tx-Error-Counter <= 127" : "0 <= Tx-Error-Counter <= 96";
}
} // namespace

CanTraceSig::CanTraceSig() : CanTraceSig(0) {}

CanTraceSig::CanTraceSig(const VeltoMessage& message, bool received, const std::string& medium)
    : ms(0), us(0), received(received), isStatus(false), medium(medium), message(message), statusBits(0)
{
    ms = OSUtil::GetMsTicks(&us);
}

CanTraceSig::CanTraceSig(uint32_t statusBits)
    : ms(0), us(0), received(true), isStatus(true), medium("CAN"), message(), statusBits(statusBits)
{
    ms = OSUtil::GetMsTicks(&us);
}

CanTraceSig::~CanTraceSig() = default;

std::string CanTraceSig::Line() const
{
    std::string line = TraceFormat("%d.%03d.%03d ", static_cast<int>(ms / 1000), static_cast<int>(ms % 1000),
                                   static_cast<int>(us)) +
                       medium + " ";
    if (isStatus)
        return line + "  " + RxRange(statusBits) + "    " + TxRange(statusBits);
    return line + (received ? "Rx " : "Tx ") + VeltoMessageText(message);
}
