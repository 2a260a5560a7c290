/*
 * Carries a token's registration as plain data: reply argument, a trigger for each origin, a state
 * name and the machine names gathered by addCondition.
 */
#include "TokenActionRegistrationSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TokenActionRegistrationSignal, SigBase, SignalType::KIND_SIGNAL, "TokenActionRegistrationSignal")

TokenActionRegistrationSignal::TokenActionRegistrationSignal(int32_t token) : token(token), tokenOnly(true) {}

// Gives both origins the same trigger: with 7, triggerInternal and triggerFromCommandUnit are both
// 7 until setTriggers replaces them. tokenOnly is false here, unlike in the constructor that takes
// a token alone.
TokenActionRegistrationSignal::TokenActionRegistrationSignal(int32_t token, int32_t trigger, const std::string& stateName)
    : token(token), triggerInternal(trigger), triggerFromCommandUnit(trigger), tokenOnly(false), stateName(stateName)
{
}

TokenActionRegistrationSignal::~TokenActionRegistrationSignal() = default;

void TokenActionRegistrationSignal::setReply(uint16_t index, int32_t value)
{
    argumentIndex = index;
    argumentValue = value;
}

void TokenActionRegistrationSignal::setTriggers(int32_t fromCommandUnit, int32_t internal)
{
    triggerFromCommandUnit = fromCommandUnit;
    triggerInternal = internal;
}

void TokenActionRegistrationSignal::addCondition(const std::string& machineName)
{
    stateMachineNames.push_back(machineName);
}
