#include "VerifySignal.h"

#include "SignalType.h"

namespace
{
TypedObject* make()
{
    return new VerifySignal();
}
}  // namespace

TYPED_OBJECT_DEFINE(VerifySignal, SigBase, SignalType::KIND_SIGNAL, "VerifySignal", &make)

VerifySignal::VerifySignal(int32_t cookie) : cookie(cookie) {}
VerifySignal::~VerifySignal() = default;
