#include "DiagCounter.h"

DiagCounter::DiagCounter(const std::string& name, int32_t kind, int32_t history)
    : name(name), kind(kind), history(history)
{
}

DiagCounter::~DiagCounter() = default;

void DiagCounter::add(int32_t value)
{
    MutexLock guard(mutex);
    if (values.size() == MAX_VALUES)
        values.pop_front();
    values.push_back({value, second});
}

void DiagCounter::setSecondValue(int32_t value)
{
    MutexLock guard(mutex);
    second = value;
}

std::vector<DiagCounter::Value> DiagCounter::getValues() const
{
    MutexLock guard(mutex);
    return {values.begin(), values.end()};
}
