#include "RegistrationAnswerSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegistrationAnswerSignal, SigBase, SignalType::KIND_SIGNAL, "RegistrationAnswerSignal")

RegistrationAnswerSignal::RegistrationAnswerSignal(bool accepted, int32_t fixedSize)
    : accepted(accepted), fixedSize(fixedSize)
{
}

RegistrationAnswerSignal::~RegistrationAnswerSignal() = default;
