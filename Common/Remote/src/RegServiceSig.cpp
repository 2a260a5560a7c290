#include "RegServiceSig.h"

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegServiceSig, SigBase, SignalType::KIND_SIGNAL, "RegServiceSig")

RegServiceSig::RegServiceSig(const std::string& serviceName, int32_t pid) : serviceName(serviceName), pid(pid)
{
    if (serviceName.size() > MAX_NAME)
        PANIC("RemoteService: service name too long");
}
