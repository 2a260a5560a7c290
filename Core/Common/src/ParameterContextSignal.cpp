#include "ParameterContextSignal.h"

#include "SignalType.h"

namespace
{
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(ParameterContextSignal, SigBase, SignalType::KIND_SIGNAL, "ParameterContextSignal",
                    &make<ParameterContextSignal>)
TYPED_OBJECT_DEFINE(PushSignal, ParameterContextSignal, SignalType::KIND_SIGNAL, "PushSignal", &make<PushSignal>)
TYPED_OBJECT_DEFINE(PopSignal, ParameterContextSignal, SignalType::KIND_SIGNAL, "PopSignal", &make<PopSignal>)

ParameterContextSignal::ParameterContextSignal() = default;
ParameterContextSignal::ParameterContextSignal(const std::string& source, uint16_t stamp, const std::string& list)
    : source(source), stamp(stamp), list(list)
{
}
ParameterContextSignal::~ParameterContextSignal() = default;
PushSignal::~PushSignal() = default;
PopSignal::~PopSignal() = default;
