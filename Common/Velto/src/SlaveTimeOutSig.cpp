#include "SlaveTimeOutSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SlaveTimeOutSig, SigBase, SignalType::KIND_SIGNAL, "SlaveTimeOutSig")

SlaveTimeOutSig::SlaveTimeOutSig() = default;

SlaveTimeOutSig::SlaveTimeOutSig(const std::string& type, const std::string& serial) : type(type), serial(serial) {}

SlaveTimeOutSig::~SlaveTimeOutSig() = default;
