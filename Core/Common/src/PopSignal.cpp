#include "PopSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(PopSignal, PushSignal, SignalType::KIND_SIGNAL, "PopSignal", &newTypedObject<PopSignal>)

PopSignal::PopSignal() = default;

PopSignal::PopSignal(const std::string& source, int32_t stamp, const std::string& list) : PushSignal(source, stamp, list)
{
}

PopSignal::PopSignal(const std::string& source, int32_t stamp, const std::string& list, int32_t marker)
    : PushSignal(source, stamp, list, marker)
{
}

PopSignal::~PopSignal() = default;
