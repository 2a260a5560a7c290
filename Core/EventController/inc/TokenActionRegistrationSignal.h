#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"

// Registers a command token with the block's event controller. Full form: a command with the token
// (and, after setReply, with that value at that argument position) fires the trigger; with a state
// name the command completes only when that state is next entered. Token-only form with machine names
// (addCondition): the command is answered with the status value of each machine's current state, one
// output argument each.
class TokenActionRegistrationSignal : public SigBase
{
    TYPED_OBJECT(TokenActionRegistrationSignal)

public:
    // Token-only form.
    explicit TokenActionRegistrationSignal(int32_t token);
    // Full form: one trigger for commands of every origin; stateName empty: complete at once.
    TokenActionRegistrationSignal(int32_t token, int32_t trigger, const std::string& stateName);
    ~TokenActionRegistrationSignal() override;

    // The argument filter: argument index must have value.
    void setReply(uint16_t index, int32_t value);
    // Separate triggers for commands from a host command unit and for internal ones.
    void setTriggers(int32_t fromCommandUnit, int32_t internal);
    // A machine whose status value the token-only form reports.
    void addCondition(const std::string& machineName);

    int32_t getToken() const { return token; }
    int32_t getArgumentIndex() const { return argumentIndex; }
    int32_t getArgumentValue() const { return argumentValue; }
    int32_t getTriggerInternal() const { return triggerInternal; }
    int32_t getTriggerFromCommandUnit() const { return triggerFromCommandUnit; }
    bool isTokenOnly() const { return tokenOnly; }
    const std::string& getStateName() const { return stateName; }
    const std::vector<std::string>& getStateMachineNames() const { return stateMachineNames; }

private:
    int32_t token;
    int32_t argumentIndex = -1;
    int32_t argumentValue = 0;
    int32_t triggerInternal = 0;
    int32_t triggerFromCommandUnit = 0;
    bool tokenOnly;
    std::string stateName;
    std::vector<std::string> stateMachineNames;
};
