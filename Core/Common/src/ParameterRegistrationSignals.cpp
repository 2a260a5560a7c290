#include "ParameterRegistrationSignals.h"

#include "SignalType.h"

namespace
{
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(RegisterParameterSignal, SigBase, SignalType::KIND_SIGNAL, "RegisterParameterSignal",
                    &make<RegisterParameterSignal>)
TYPED_OBJECT_DEFINE(UnregisterParameterSignal, SigBase, SignalType::KIND_SIGNAL, "UnregisterParameterSignal",
                    &make<UnregisterParameterSignal>)
TYPED_OBJECT_DEFINE(VerifySig, SigBase, SignalType::KIND_SIGNAL, "VerifySig", &make<VerifySig>)

RegisterParameterSignal::RegisterParameterSignal() = default;

RegisterParameterSignal::RegisterParameterSignal(const ParameterDescription* description, const std::string& owner,
                                                 const char* actualHandler, bool explicitVerify, int32_t storage)
    : description(description), owner(owner), actualHandler(actualHandler), explicitVerify(explicitVerify ? 1 : 0),
      storage(storage)
{
}

RegisterParameterSignal::~RegisterParameterSignal() = default;

UnregisterParameterSignal::UnregisterParameterSignal() = default;

UnregisterParameterSignal::UnregisterParameterSignal(int32_t setToken, const std::string& owner)
    : setToken(setToken), owner(owner)
{
}

UnregisterParameterSignal::~UnregisterParameterSignal() = default;

VerifySig::VerifySig() = default;

VerifySig::VerifySig(TotabSignal* examined, TotabSignal* outer, bool flag, uint8_t form)
    : examined(examined), outer(outer), flag(flag ? 1 : 0), form(form)
{
}

VerifySig::~VerifySig() = default;
