#include "RegistrationSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegistrationSignal, SigBase, SignalType::KIND_SIGNAL, "RegistrationSignal")

RegistrationSignal::RegistrationSignal(int32_t pid) : deregister(true), ownerPid(pid) {}

RegistrationSignal::RegistrationSignal(const char* syntax, uint32_t occupyClassMask, const char* ownerProcessName,
                                       int32_t token)
    : syntax(syntax != nullptr ? syntax : ""), occupyClassMask(occupyClassMask), token(token),
      ownerProcessName(ownerProcessName != nullptr ? ownerProcessName : "")
{
}

RegistrationSignal::RegistrationSignal(const char* syntax, uint32_t occupyClassMask, int32_t token, Handler handler)
    : syntax(syntax != nullptr ? syntax : ""), occupyClassMask(occupyClassMask), token(token), handler(handler)
{
}

RegistrationSignal::~RegistrationSignal() = default;
