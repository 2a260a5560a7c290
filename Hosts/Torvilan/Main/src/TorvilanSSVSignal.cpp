#include "TorvilanSSVSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TorvilanSSVSignal, SigBase, SignalType::KIND_SIGNAL, "TorvilanSSVSignal")

TorvilanSSVSignal::TorvilanSSVSignal() = default;

TorvilanSSVSignal::TorvilanSSVSignal(int32_t requestA, int32_t requestB)
    : resend(0), requestA(requestA), requestB(requestB)
{
}

TorvilanSSVSignal::~TorvilanSSVSignal() = default;
