/*
 * Defines a signal that carries a process and a text with either a single value or a list of
 * numbers.
 */
#include "GPInfoSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(GPInfoSignal, SigBase, SignalType::KIND_SIGNAL, "GPInfoSignal")

GPInfoSignal::GPInfoSignal(int32_t value, int32_t process, const std::string& text)
    : mValue(value), mProcess(process), mText(text)
{
}

// The single value is 0 in this form.
GPInfoSignal::GPInfoSignal(const std::vector<uint32_t>& numbers, int32_t process, const std::string& text)
    : mValue(0), mProcess(process), mText(text), mNumbers(numbers)
{
}

GPInfoSignal::~GPInfoSignal() = default;
