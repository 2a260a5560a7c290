#include "DiagShutDownSignal.h"

#include "SignalType.h"
#include "StateWait.h"

#include <utility>

TYPED_OBJECT_DEFINE(DiagShutDownSignal, SigBase, SignalType::KIND_SIGNAL, "DiagShutDownSignal")

DiagShutDownSignal::DiagShutDownSignal(std::shared_ptr<std::atomic<int>> outstanding)
    : outstanding(std::move(outstanding))
{
}

DiagShutDownSignal::~DiagShutDownSignal()
{
    --*outstanding;
    StateWait::Notify();
}
