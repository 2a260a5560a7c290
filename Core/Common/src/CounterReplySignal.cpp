#include "CounterReplySignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CounterReplySignal, SigBase, SignalType::KIND_SIGNAL, "CounterReplySignal")

CounterReplySignal::CounterReplySignal(int32_t limit, int32_t total, int32_t value, int32_t cookie)
    : limit(limit), total(total), value(value), cookie(cookie)
{
}

CounterReplySignal::~CounterReplySignal() = default;
