#include "ParameterContextSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ParameterContextSignal, SigBase, SignalType::KIND_SIGNAL, "ParameterContextSignal")
TYPED_OBJECT_DEFINE(PushSignal, ParameterContextSignal, SignalType::KIND_SIGNAL, "PushSignal")
TYPED_OBJECT_DEFINE(PopSignal, ParameterContextSignal, SignalType::KIND_SIGNAL, "PopSignal")

ParameterContextSignal::ParameterContextSignal(int32_t source, uint16_t analysisStamp, const std::string& parameters)
    : source(source), analysisStamp(analysisStamp), parameters(parameters)
{
}

ParameterContextSignal::~ParameterContextSignal() = default;
