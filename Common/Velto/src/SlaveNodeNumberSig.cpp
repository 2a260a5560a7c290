#include "SlaveNodeNumberSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SlaveNodeNumberSig, SigBase, SignalType::KIND_SIGNAL, "SlaveNodeNumberSig")

SlaveNodeNumberSig::SlaveNodeNumberSig() : node(64) {}

SlaveNodeNumberSig::SlaveNodeNumberSig(const std::string& type, const std::string& serial, uint8_t node)
    : node(node), type(type), serial(serial)
{
}

SlaveNodeNumberSig::~SlaveNodeNumberSig() = default;
