#include "CosyEndSignal.h"
#include "OSUtil.h"
#include "SignalType.h"
#include "StartInternalSignal.h"
#include "StopInternalSignal.h"

namespace
{
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(CosyEndSignal, SigBase, SignalType::KIND_SIGNAL, "CosyEndSignal", &make<CosyEndSignal>)
TYPED_OBJECT_DEFINE(StartInternalSignal, SigContainer, SignalType::KIND_SIGNAL, "StartInternalSignal",
                    &make<StartInternalSignal>)
TYPED_OBJECT_DEFINE(StopInternalSignal, SigBase, SignalType::KIND_SIGNAL, "StopInternalSignal",
                    &make<StopInternalSignal>)

CosyEndSignal::CosyEndSignal()
{
    setSender(OSUtil::GetCurrentPid());
}
CosyEndSignal::~CosyEndSignal() = default;

StartInternalSignal::StartInternalSignal() = default;
StartInternalSignal::StartInternalSignal(const std::string& selector, int32_t endSync, int32_t analysisStamp)
    : selector(selector), endSync(endSync), analysisStamp(analysisStamp)
{
}
StartInternalSignal::~StartInternalSignal() = default;

StopInternalSignal::StopInternalSignal() = default;
StopInternalSignal::StopInternalSignal(const std::string& selector) : selector(selector) {}
StopInternalSignal::~StopInternalSignal() = default;
