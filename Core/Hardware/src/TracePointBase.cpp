#include "TracePointBase.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TracePointBase, TypedObject, SignalType::KIND_OTHER, "TracePointBase")

TracePointBase::TracePointBase(const std::string& name, const Rational& scale, const std::string& unit)
    : name(name), unit(unit), scale(scale)
{
}

TracePointBase::~TracePointBase() = default;
