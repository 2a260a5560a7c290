#include "DiagCounterSignals.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CounterBaseSignal, SigBase, SignalType::KIND_SIGNAL, "CounterBaseSignal")
TYPED_OBJECT_DEFINE(CounterSignal, CounterBaseSignal, SignalType::KIND_SIGNAL, "CounterSignal")
TYPED_OBJECT_DEFINE(CounterPresetSignal, CounterBaseSignal, SignalType::KIND_SIGNAL, "CounterPresetSignal")
TYPED_OBJECT_DEFINE(CounterPresetTotalSignal, CounterBaseSignal, SignalType::KIND_SIGNAL, "CounterPresetTotalSignal")
TYPED_OBJECT_DEFINE(CounterLimitSignal, CounterBaseSignal, SignalType::KIND_SIGNAL, "CounterLimitSignal")
TYPED_OBJECT_DEFINE(CounterReadSignal, CounterBaseSignal, SignalType::KIND_SIGNAL, "CounterReadSignal")
TYPED_OBJECT_DEFINE(CounterRegisterSignal, CounterBaseSignal, SignalType::KIND_SIGNAL, "CounterRegisterSignal")

CounterBaseSignal::CounterBaseSignal(const std::string& name) : name(name) {}

CounterBaseSignal::~CounterBaseSignal() = default;

CounterSignal::CounterSignal(const std::string& name, int32_t value) : CounterValueSignal(name, value) {}

CounterSignal::~CounterSignal() = default;

CounterPresetSignal::CounterPresetSignal(const std::string& name, int32_t value) : CounterValueSignal(name, value) {}

CounterPresetSignal::~CounterPresetSignal() = default;

CounterPresetTotalSignal::CounterPresetTotalSignal(const std::string& name, int32_t value)
    : CounterValueSignal(name, value)
{
}

CounterPresetTotalSignal::~CounterPresetTotalSignal() = default;

CounterLimitSignal::CounterLimitSignal(const std::string& name, int32_t value) : CounterValueSignal(name, value) {}

CounterLimitSignal::~CounterLimitSignal() = default;

CounterReadSignal::CounterReadSignal(const std::string& name) : CounterBaseSignal(name) {}

CounterReadSignal::~CounterReadSignal() = default;

void CounterReadSignal::setValues(int32_t value, int32_t total, int32_t limit)
{
    this->value = value;
    this->total = total;
    this->limit = limit;
}

CounterRegisterSignal::CounterRegisterSignal() = default;

CounterRegisterSignal::CounterRegisterSignal(const std::string& name, int32_t kind, int32_t history,
                                             int32_t eventNumber, int32_t cookie, const std::string& tagName,
                                             const std::string& tagItem, int32_t tagInterval)
    : CounterBaseSignal(name), kind(kind), eventNumber(eventNumber), history(history), cookie(cookie),
      tagName(tagName), tagItem(tagItem), tagInterval(tagInterval)
{
}

CounterRegisterSignal::~CounterRegisterSignal() = default;
