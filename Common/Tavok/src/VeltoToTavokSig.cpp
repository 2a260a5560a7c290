#include "VeltoToTavokSig.h"

#include "SignalType.h"
#include "TavokSig.h"

TYPED_OBJECT_DEFINE(VeltoToTavokSig, VeltoClientDataSig, SignalType::KIND_SIGNAL, "VeltoToTavokSig")

namespace
{
// The shortest unit that carries anything: the head and one data byte.
constexpr uint16_t SHORTEST_FRAME = TavokSig::HEAD_SIZE + 1;
} // namespace

VeltoToTavokSig::VeltoToTavokSig() = default;

VeltoToTavokSig::VeltoToTavokSig(TavokSig* unit, Direction direction) : unit(unit), direction(direction) {}

VeltoToTavokSig::~VeltoToTavokSig()
{
    delete unit;
}

void VeltoToTavokSig::CopyInboundData(const uint8_t* bytes)
{
    filled = false;
    if (unit == nullptr || bytes == nullptr || length < SHORTEST_FRAME)
        return;
    const uint16_t frameLength = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    if (frameLength != length)
        return;
    unit->beginReceive(bytes);
    unit->copyToSignal(bytes, length);
    filled = true;
}

void VeltoToTavokSig::CopyOutboundData(uint8_t* bytes)
{
    if (unit == nullptr || bytes == nullptr)
        return;
    unit->beginTransmit();
    unit->copyFromSignal(bytes, length);
}

TavokSig* VeltoToTavokSig::takeTavokSig()
{
    TavokSig* taken = unit;
    unit = nullptr;
    return taken;
}
