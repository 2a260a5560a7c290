/*
 * Defines the signal that adds a function number to the value, process and text of GPInfoSignal.
 */
#include "GPFunctionSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(GPFunctionSignal, GPInfoSignal, SignalType::KIND_SIGNAL, "GPFunctionSignal")

GPFunctionSignal::GPFunctionSignal(int32_t function, int32_t value, int32_t process, const std::string& text)
    : GPInfoSignal(value, process, text), mFunction(function)
{
}

GPFunctionSignal::~GPFunctionSignal() = default;
