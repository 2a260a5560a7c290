#include "VeltoGenericNetSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoGenericNetSig, SigBase, SignalType::KIND_SIGNAL, "VeltoGenericNetSig")

VeltoGenericNetSig::VeltoGenericNetSig() : node(0), attributes(0), kind(KIND_UNKNOWN), reason(0) {}

VeltoGenericNetSig::VeltoGenericNetSig(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                                       const std::string& serial, uint32_t reason)
    : node(static_cast<uint16_t>(node)), attributes(attributes), type(type), serial(serial),
      kind(kind <= KIND_NODE_GONE ? kind : KIND_UNKNOWN), reason(static_cast<int32_t>(reason))
{
}

VeltoGenericNetSig::~VeltoGenericNetSig() = default;
