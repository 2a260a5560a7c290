#include "AnalysisPushSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(AnalysisPushSignal, PushSignal, SignalType::KIND_SIGNAL, "AnalysisPushSignal",
                    &newTypedObject<AnalysisPushSignal>)

AnalysisPushSignal::AnalysisPushSignal() : AnalysisPushSignal("", 0) {}

AnalysisPushSignal::AnalysisPushSignal(const std::string& source, int32_t stamp) : PushSignal(source, stamp, "*", MARKER)
{
}

AnalysisPushSignal::~AnalysisPushSignal() = default;
