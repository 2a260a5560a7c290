#include "NmtRegSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(NmtRegSig, SigBase, SignalType::KIND_SIGNAL, "NmtRegSig")

NmtRegSig::NmtRegSig() : kind(0), node(64), attributes(0), hostsSlaves(0) {}

NmtRegSig::NmtRegSig(uint32_t kind, uint32_t node, uint16_t attributes, const std::string& type,
                     const std::string& serial, uint8_t hostsSlaves)
    : kind(kind), node(node), attributes(attributes), type(type), serial(serial), hostsSlaves(hostsSlaves)
{
}

NmtRegSig::~NmtRegSig() = default;
