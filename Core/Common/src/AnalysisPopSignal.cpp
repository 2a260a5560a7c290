#include "AnalysisPopSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(AnalysisPopSignal, PopSignal, SignalType::KIND_SIGNAL, "AnalysisPopSignal",
                    &newTypedObject<AnalysisPopSignal>)

AnalysisPopSignal::AnalysisPopSignal() : AnalysisPopSignal("", 0) {}

AnalysisPopSignal::AnalysisPopSignal(const std::string& source, int32_t stamp) : PopSignal(source, stamp, "*", MARKER) {}

AnalysisPopSignal::~AnalysisPopSignal() = default;
