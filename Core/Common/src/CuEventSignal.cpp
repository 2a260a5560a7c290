#include "CuEventSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CuEventSignal, SigBase, SignalType::KIND_SIGNAL, "CuEventSignal")

CuEventSignal::CuEventSignal(int32_t controllerId) : controllerId(controllerId) {}

CuEventSignal::~CuEventSignal() = default;
