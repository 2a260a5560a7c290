#include "HybridCanClientListSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(HybridCanClientListSig, SigBase, SignalType::KIND_SIGNAL, "HybridCanClientListSig")

HybridCanClientListSig::HybridCanClientListSig() = default;

HybridCanClientListSig::~HybridCanClientListSig() = default;

bool HybridCanClientListSig::GetValue(uint8_t index, uint32_t& value) const
{
    if (index >= values.size())
        return false;
    value = values[index];
    return true;
}
