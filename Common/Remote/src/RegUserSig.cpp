#include "RegUserSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegUserSig, SigBase, SignalType::KIND_SIGNAL, "RegUserSig")

RegUserSig::RegUserSig(int32_t pid) : pid(pid) {}

void RegUserSig::addService(const std::string& serviceName, bool watched, bool broadcast)
{
    services.push_back({serviceName, static_cast<uint8_t>(watched), static_cast<uint8_t>(broadcast)});
}
